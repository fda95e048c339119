// What the host tells the user about recordings that cannot be written, and the recovery of
// recordings that a killed run left behind.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_config.h"
#include "host_process.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

// A WAV file as a run leaves it while recording: the header still holds the provisional sizes.
void WriteUnfinishedRecording(const fs::path& path, int samples) {
    // A 44-byte header and two bytes for each 16-bit sample: 1000 samples make 2044 bytes.
    std::vector<unsigned char> bytes(44 + static_cast<size_t>(samples) * 2);
    // WAV numbers are little-endian, so the lowest byte goes first on any machine: 44100 is 0xAC44
    // and is stored as 44 AC 00 00.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        bytes[at] = static_cast<unsigned char>(v);
        bytes[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    std::memcpy(&bytes[0], "RIFF", 4);
    // The provisional data size 0x7FFFF000 plus 0x24, the 36 header bytes that follow this field.
    // Both sizes are far larger than the file, which is what marks the recording as unfinished.
    put32(4, 0x7FFFF024u);
    std::memcpy(&bytes[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 44100);
    // Bytes a second: 44100 samples of one channel at 2 bytes each. It has to agree with the rate,
    // channel count and sample width around it.
    put32(28, 88200);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&bytes[36], "data", 4);
    put32(40, 0x7FFFF000u);
    for (int i = 0; i < samples; ++i)
        put16(44 + 2 * static_cast<size_t>(i), static_cast<uint16_t>(i));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the host opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Reads the size field straight from the file, without a WAV library that might correct a wrong
// size by itself.
uint32_t DataSizeInHeader(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Zeroed first, so a missing or short file gives 0 for the bytes not read.
    unsigned char header[44] = {};
    in.read(reinterpret_cast<char*>(header), 44);
    // The lowest byte comes first: D0 07 00 00 gives 2000. The top byte is widened before its
    // shift because a value of 0x80 or more would not fit a signed int.
    return header[40] | (header[41] << 8) | (header[42] << 16) |
           (static_cast<uint32_t>(header[43]) << 24);
}

// One recording lies a level down and one text file at the top, so the pass has to search both
// levels and tell the two apart by content, as both end in .wav.
TEST(HostStorageTest, RecoverPatchesUnfinishedRecordingsInTheFolderAndBelow) {
    TempFolder work;
    fs::create_directories(work.Path() / "temp" / "Robin");
    WriteUnfinishedRecording(work.Path() / "temp" / "Robin" / "Robin_1.wav", 1000);
    WriteFile(work.Path() / "temp" / "notes.wav", "not a recording at all, just text");

    const HostResult result = RunHost("recover " + Quote(work.Path() / "temp"), work.Path());
    // A file that is not a recording is counted but is no failure, so the exit code stays 0.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Robin_1.wav: patched (1000 samples"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("1 patched, 0 already fine, 1 not recordings, 0 failed"),
              std::string::npos)
        << result.out;
    // 1000 samples of 2 bytes each.
    EXPECT_EQ(DataSizeInHeader(work.Path() / "temp" / "Robin" / "Robin_1.wav"), 2000u);
    SF_INFO info{};
    // A second opinion from libsndfile: the patched file must open and show the full length.
    SNDFILE* file =
        sf_open((work.Path() / "temp" / "Robin" / "Robin_1.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.frames, 1000);
    sf_close(file);

    // A second pass finds nothing to do; a folder that is not there is bad input.
    const HostResult again = RunHost("recover " + Quote(work.Path() / "temp"), work.Path());
    // Recovery can be repeated: a patched header is recognised as finished and left as it is.
    EXPECT_NE(again.out.find("0 patched, 1 already fine"), std::string::npos) << again.out;
    EXPECT_EQ(RunHost("recover " + Quote(work.Path() / "none"), work.Path()).exitCode, 2);
}

// Covers the limits of the search: hidden names belong to it, links do not.
TEST(HostStorageTest, RecoverTakesEveryRecordingInTheFolderAndNothingOutsideIt) {
    TempFolder work;
    const fs::path temp = work.Path() / "temp";
    fs::create_directories(temp / ".Robin");
    fs::create_directories(work.Path() / "outside");
    // A bird named ".Robin": hidden folder, hidden files.
    WriteUnfinishedRecording(temp / ".Robin" / ".Robin_1.wav", 10);
    // Links that lead out of the folder, to a file and to a folder.
    WriteUnfinishedRecording(work.Path() / "outside" / "target.wav", 10);
    // Either link, if followed, would reach target.wav, raise the patched count above 1 and change
    // a file outside the given folder.
    fs::create_symlink(work.Path() / "outside" / "target.wav", temp / "link.wav");
    fs::create_directory_symlink(work.Path() / "outside", temp / "linked-folder");
    // What a move between file systems leaves when it is interrupted.
    WriteFile(temp / ".Robin" / "..Robin_2.wav.moving", "partial");

    const HostResult result = RunHost("recover " + Quote(temp), work.Path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The links appear in none of the counts. The interrupted move is reported as partial.
    EXPECT_NE(result.out.find("1 patched, 0 already fine, 0 not recordings, 0 failed, 1 partial"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(DataSizeInHeader(temp / ".Robin" / ".Robin_1.wav"), 20u);
    // Still the provisional size, so the file behind the links was not touched.
    EXPECT_EQ(DataSizeInHeader(work.Path() / "outside" / "target.wav"), 0x7FFFF000u);
    // The partial copy is removed, not just counted.
    EXPECT_FALSE(fs::exists(temp / ".Robin" / "..Robin_2.wav.moving"));
}

// Failed writes must show in the console and the summary, yet the run goes on to its time limit
// and exits with 0.
TEST(HostStorageTest, AFullDiskIsReportedWhileTheRunGoesOn) {
    fixture::ModuleFolder modules;
    fixture::GoodModuleConfig config;
    config.pattern = "constant";
    config.amplitude = 1000;
    modules.InstallGood(config);
    TempFolder work;
    // With every sample a peak, a recording runs to its cut-off of 1000 ms, which is 44100 samples
    // or 88200 bytes. That is more than the 40960 bytes allowed, so writing fails a little before
    // half a second of audio.
    WriteFile(work.Path() / "session.toml", R"toml(
[[bird]]
Name = "Robin"
PeakThreshold = 1
PeakComparator = 1
RecordingCutOff = 1000
HighPassFilter = false
input = { module = "Fixture IO Module", device = "Mono In", channel = "ai0" }
)toml");
    // Files of this process may grow to 40 KiB only; the signal that would end it is ignored,
    // so writes beyond the limit fail as they do on a full disk.
    const std::string command = "cd " + Quote(work.Path()) + " && bash -c \"trap '' XFSZ; " +
                                "ulimit -f 40; exec " + Quote(WARBLEX_PROGRAM) +
                                " run session.toml --seconds 2 --summary summary.json --modules " +
                                Quote(modules.Base()) + "\" > out.txt 2> err.txt";
    // An ignored signal stays ignored across exec, and the limit is inherited too, so both set in
    // bash hold for the host. As exec replaces the shell, the status here is the host's own.
    const int status = std::system(command.c_str());
    const std::string out = ReadFile(work.Path() / "out.txt");
    EXPECT_EQ(status, 0) << out << ReadFile(work.Path() / "err.txt");
    EXPECT_NE(out.find("Robin: WARNING: "), std::string::npos) << out;
    EXPECT_NE(out.find("write(s) to the recording failed"), std::string::npos) << out;
    const std::string summary = ReadFile(work.Path() / "summary.json");
    // The two searches belong together: this one rules out a count of zero, the next one a summary
    // without the member, which would pass this check alone.
    EXPECT_EQ(summary.find("\"write_failures\": 0,"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"write_failures\": "), std::string::npos) << summary;
}

}  // namespace
// Tries both sides of the limit at which a pre-buffer is as long as a whole recording may be.
TEST(HostStorageTest, APreBufferAtLeastTheCutOffIsWarnedOfAtTheStart) {
    fixture::ModuleFolder modules;
    modules.InstallGood(fixture::GoodModuleConfig{});
    struct Case {
        int preBufferSamples;
        int cutOffMs;
        bool warned;
    };
    // At 44100 samples a second, 44100 samples last 1000 ms: equal to a cut-off of 1000 is warned
    // of, 1001 is not. With both at 0 they are equal too, but no warning is due.
    for (const Case& c : {Case{44100, 1000, true}, Case{44100, 1001, false}, Case{0, 0, false}}) {
        // A new folder for each case, so no recordings or session carry over.
        TempFolder work;
        WriteFile(
            work.Path() / "session.toml",
            "[[bird]]\nName = \"Robin\"\nPreBufferSamples = " + std::to_string(c.preBufferSamples) +
                "\nRecordingCutOff = " + std::to_string(c.cutOffMs) +
                "\ninput = { module = \"Fixture IO Module\", device = \"Mono In\", "
                "channel = \"ai0\" }\n");
        // The warning comes at the start, so a fifth of a second is long enough.
        const HostResult result = RunHost(
            "run session.toml --seconds 0.2 --modules " + Quote(modules.Base()), work.Path());
        EXPECT_EQ(result.exitCode, 0) << result.out;
        // Compares found with expected, so a warning too many fails just as a missing one does.
        EXPECT_EQ(result.out.find("Robin: WARNING: the pre-buffer (") != std::string::npos,
                  c.warned)
            << c.preBufferSamples << " " << c.cutOffMs << "\n"
            << result.out;
    }
}

}  // namespace hosttest
