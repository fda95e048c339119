// Recovery of recordings whose headers were never finished, on files made here.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fault_support.h"
#include "recording/wav_file_writer.h"
#include "recording/wav_recovery.h"

namespace warblex::faults {
namespace {

// Writes a folder of small files whose headers and true lengths agree or disagree in chosen ways,
// recovers it in one call, and compares each report and the bytes left on disk with a table. The
// header builder takes the RIFF size apart from the data size, so a case can set both. The folder
// must exist in full before the call, and reports are matched to cases by position.
std::string HeaderBytes(uint32_t riffSize, uint32_t dataSize) {
    WavHeader header = MakeWavHeader(dataSize);
    header.riffSize = riffSize;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

TEST(WavRecoveryTest, EachKindOfFileGetsItsOutcome) {
    const fs::path root = fs::temp_directory_path() / "wbfaults-recovery";
    fs::remove_all(root);
    // A directory with the ending of a recording; it must not get a report. Making it makes the
    // root as well.
    fs::create_directories(root / "sub.wav");
    const std::string samples(1001, '\x01');  // 500 whole samples and half of one
    const uint32_t p = 0x7FFFF000u;
    struct Case {
        const char* name;
        std::string contents;
        RecoveryOutcome outcome;
        uint32_t dataAfter;
    };
    // The rows stand in name order because the reports are compared by index. The first holds 44 +
    // 1001 = 1045 bytes: the odd last byte is not counted, so its data size becomes 1000. The last
    // claims 5000 bytes, a size other than the provisional one, with 1001 present, and must be
    // refused.
    const Case cases[] = {
        {"a_provisional.wav", HeaderBytes(p + 36, p) + samples, RecoveryOutcome::Patched, 1000},
        {"b_empty_provisional.WAV", HeaderBytes(p + 36, p), RecoveryOutcome::Patched, 0},
        {"c_finished.wav", HeaderBytes(1036, 1000) + samples.substr(0, 1000),
         RecoveryOutcome::AlreadyFine, 1000},
        {"d_short.wav", "RIFF", RecoveryOutcome::NotOurs, 0},
        {"e_stereo.wav",
         [&] {
             WavHeader h = MakeWavHeader(p);
             h.channels = 2;
             return std::string(reinterpret_cast<const char*>(&h), sizeof h) + samples;
         }(),
         RecoveryOutcome::NotOurs, 0},
        {"f_claims_too_much.wav", HeaderBytes(5036, 5000) + samples, RecoveryOutcome::Failed, 5000},
    };
    // Each stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before recovery reads it.
    for (const Case& c : cases)
        std::ofstream(root / c.name, std::ios::binary) << c.contents;
    std::ofstream(root / "notes.txt") << HeaderBytes(p + 36, p);

    std::vector<RecoveryReport> reports;
    ASSERT_TRUE(WavRecovery::RecoverFolder(root.string(), reports));
    // The exact count also shows that neither sub.wav nor notes.txt was reported, and it guards
    // the indexing below.
    ASSERT_EQ(reports.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reports[i].path, (root / c.name).string());
        EXPECT_EQ(reports[i].outcome, c.outcome) << reports[i].reason;
        EXPECT_EQ(reports[i].fileBytes, c.contents.size());
        // Patching leaves the length alone: the 1045-byte file keeps its odd byte though its
        // header counts 1000.
        EXPECT_EQ(fs::file_size(root / c.name), c.contents.size());
        if (c.outcome == RecoveryOutcome::NotOurs || c.outcome == RecoveryOutcome::Failed) {
            EXPECT_FALSE(reports[i].reason.empty());
            EXPECT_EQ(ReadText(root / c.name), c.contents);  // untouched
        } else {
            EXPECT_EQ(reports[i].dataBytesAfter, c.dataAfter);
            const RawHeader header = ReadRawHeader(root / c.name);
            EXPECT_EQ(header.dataSize, c.dataAfter);
            EXPECT_EQ(header.riffSize, c.dataAfter + 36);
            EXPECT_EQ(ReadWithSndfile(root / c.name).samples.size(), c.dataAfter / 2);
        }
    }
    EXPECT_EQ(ReadText(root / "notes.txt"), HeaderBytes(p + 36, p));
    EXPECT_STREQ(WavRecovery::OutcomeText(reports[0].outcome), "patched");

    // The vector still holds the reports of the first call, so its being empty afterwards shows
    // that a failed call clears it.
    EXPECT_FALSE(WavRecovery::RecoverFolder((root / "missing").string(), reports));
    EXPECT_TRUE(reports.empty());
    fs::remove_all(root);
}

}  // namespace
}  // namespace warblex::faults
