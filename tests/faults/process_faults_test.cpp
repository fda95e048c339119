// A recording process under a file size limit, and one killed in the middle of a recording.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>

#include "fault_support.h"
#include "recording/wav_recovery.h"

namespace warblex::faults {
namespace {

class ProcessFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override { root = FreshTestRoot(); }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(ProcessFaultsTest, AFullDiskLosesAudioButNoKeptFileAndIsCounted) {
    // Each file may hold at most 30000 bytes: the header and 58 whole blocks of 512 bytes fit,
    // the 59th block is cut short and every later one refused.
    constexpr long long kLimit = 30000;
    constexpr uint32_t kExpectedData = (kLimit - 44) / 512 * 512;
    const fs::path output = root / "driver.txt";
    ASSERT_EQ(RunChild({WARBLEX_FAULT_DRIVER, "full-disk", root.string(), std::to_string(kLimit)},
                       output),
              0)
        << ReadText(output);
    const std::string report = ReadText(output);
    unsigned running = 0, kept = 0, failures = 0, left = 0;
    unsigned long long bytesKept = 0;
    const size_t at = report.find("running=");
    ASSERT_NE(at, std::string::npos) << report;
    ASSERT_EQ(
        std::sscanf(report.c_str() + at, "running=%u kept=%u failures=%u left=%u bytesKept=%llu",
                    &running, &kept, &failures, &left, &bytesKept),
        5)
        << report;
    EXPECT_EQ(running, 1u);
    EXPECT_GE(kept, 3u);
    // The 88200-byte files lose 114 or more of their 172 blocks each: the totals show it.
    EXPECT_GE(failures, 3u * 100u);
    EXPECT_EQ(left, 0u);

    // Files are named by their start time, so the last one is the recording the stop ended:
    // kept with what it held by then, which may be less than the disk let the others hold.
    const auto files = FilesIn(root / "completed");
    ASSERT_EQ(files.size(), kept);
    uint64_t dataOnDisk = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename().string());
        EXPECT_TRUE(IsCompleteWav(files[i]));
        const uint32_t dataSize = ReadRawHeader(files[i]).dataSize;
        if (i + 1 < files.size()) {
            EXPECT_EQ(dataSize, kExpectedData);
        } else {
            EXPECT_GT(dataSize, 0u);
            EXPECT_LE(dataSize, kExpectedData);
        }
        dataOnDisk += dataSize;
        const SndfileContents contents = ReadWithSndfile(files[i]);
        EXPECT_EQ(FirstRampBreak(contents.samples), contents.samples.size());
    }
    EXPECT_EQ(bytesKept, dataOnDisk);
    EXPECT_TRUE(FilesIn(root / "temp").empty());
}

// True when `sox` reads the file, for both the header query and a full decode; the samples it
// decoded in *samples.
bool SoxReads(const fs::path& file, const fs::path& scratch, long* samples) {
    if (RunChild({"sox", "--i", file.string()}, scratch) != 0)
        return false;
    if (RunChild({"sox", file.string(), "-n", "stat"}, scratch) != 0)
        return false;
    const std::string text = ReadText(scratch);
    const size_t at = text.find("Samples read:");
    return at != std::string::npos &&
           std::sscanf(text.c_str() + at, "Samples read: %ld", samples) == 1;
}

TEST_F(ProcessFaultsTest, AKilledRecordingIsReadableAndRecoveredInPlace) {
    const fs::path output = root / "driver.txt";
    const int pid = StartChild({WARBLEX_FAULT_DRIVER, "record", root.string()}, output);
    ASSERT_GT(pid, 0);
    // Kill it once its recording holds about a second of audio (10 s at most).
    fs::path leftover;
    for (int waited = 0; waited < 1000 && leftover.empty(); ++waited) {
        for (const fs::path& file : FilesIn(root / "temp")) {
            if (fs::file_size(file) > 100000)
                leftover = file;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    EXPECT_EQ(WaitChild(pid), -1);
    ASSERT_FALSE(leftover.empty()) << ReadText(output);
    EXPECT_TRUE(FilesIn(root / "completed").empty());

    const uint64_t length = fs::file_size(leftover);
    const uint32_t wholeData = static_cast<uint32_t>((length - 44) & ~uint64_t{1});
    EXPECT_EQ(ReadRawHeader(leftover).dataSize, 0x7FFFF000u);
    // Both readers take every sample that reached the disk.
    const SndfileContents before = ReadWithSndfile(leftover);
    ASSERT_TRUE(before.opened);
    EXPECT_EQ(before.samples.size(), wholeData / 2);
    EXPECT_EQ(FirstRampBreak(before.samples), before.samples.size());
    long soxSamples = 0;
    EXPECT_TRUE(SoxReads(leftover, root / "sox.txt", &soxSamples)) << ReadText(root / "sox.txt");
    EXPECT_EQ(soxSamples, static_cast<long>(wholeData / 2));

    std::vector<RecoveryReport> reports;
    ASSERT_TRUE(WavRecovery::RecoverFolder((root / "temp").string(), reports));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].outcome, RecoveryOutcome::Patched);
    EXPECT_EQ(reports[0].fileBytes, length);
    EXPECT_EQ(reports[0].dataBytesBefore, 0x7FFFF000u);
    EXPECT_EQ(reports[0].dataBytesAfter, wholeData);
    EXPECT_EQ(fs::file_size(leftover), length);
    const RawHeader patched = ReadRawHeader(leftover);
    EXPECT_EQ(patched.dataSize, wholeData);
    EXPECT_EQ(patched.riffSize, wholeData + 36);
    EXPECT_EQ(ReadWithSndfile(leftover).samples, before.samples);
    EXPECT_TRUE(SoxReads(leftover, root / "sox.txt", &soxSamples));
    EXPECT_EQ(soxSamples, static_cast<long>(wholeData / 2));

    // A second pass finds nothing more to do.
    ASSERT_TRUE(WavRecovery::RecoverFolder((root / "temp").string(), reports));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].outcome, RecoveryOutcome::AlreadyFine);
}

}  // namespace
}  // namespace warblex::faults
