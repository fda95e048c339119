// The built-in demo end to end on the wb_Nidaq module and the stand-in NI-DAQmx runtime.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>

#include "host_process.h"
#include "json_value.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

// The summary the demo writes and the folders it leaves are checked against each other bird by
// bird, so a miscount on either side fails.
TEST(HostDemo, LeavesValidKeptRecordingsPerBird) {
    if (!fs::exists(NIDAQ_MODULE_PATH))
        GTEST_SKIP() << "the wb_Nidaq module is not built";
    TempFolder work;
    const fs::path out = work.Path() / "demo";
    const HostResult result = RunHost("demo --seconds 3 --out " + Quote(out), work.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;

    JsonValue summary;
    ASSERT_TRUE(ParseJson(ReadFile(out / "summary.json"), summary));
    ASSERT_EQ(summary["birds"].items.size(), 4u);
    int keptInAll = 0;
    for (const JsonValue& bird : summary["birds"].items) {
        const std::string name = bird["name"].text;
        SCOPED_TRACE(name);
        const fs::path folder = out / "completed" / name;
        int files = 0;
        // A bird without a folder counts as zero files, and that zero must still match its
        // files_kept.
        if (fs::exists(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.path().extension() != ".wav")
                    continue;  // the recording log lies beside the recordings
                SF_INFO info{};
                SNDFILE* wav = sf_open(entry.path().c_str(), SFM_READ, &info);
                ASSERT_NE(wav, nullptr) << entry.path();
                // The handle is closed before the checks because info already holds what sf_open
                // read from the header.
                sf_close(wav);
                EXPECT_EQ(info.samplerate, 44100);
                EXPECT_EQ(info.channels, 1);
                // A header with no audio behind it does not pass as a recording.
                EXPECT_GT(info.frames, 0);
                ++files;
            }
        }
        EXPECT_EQ(bird["files_kept"].number, files);
        keptInAll += files;
        if (name == "Lark") {
            EXPECT_EQ(files, 0);  // monitor-only
        }
    }
    // Without this a demo that kept nothing would pass, since zero files agree with zero in the
    // summary for each bird.
    EXPECT_GT(keptInAll, 0);
}

}  // namespace
}  // namespace hosttest
