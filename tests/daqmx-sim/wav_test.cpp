/*
 * Checks the WAV reader and writer against files built by MakeWav. The reader tests start from a
 * good file and patch or cut single bytes at fixed offsets, which works because MakeWav puts the
 * format chunk at byte 12 and the data chunk at byte 36. The writer tests compare whole files byte
 * for byte, so a wrong size field in the header fails them just as a wrong sample does.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>

#include "test_support.h"
#include "wav.h"

namespace daqmxsim {
namespace {

using daqmxtest::MakeWav;

TEST(WavReader, GivesExactSamplesOfEveryChannel) {
    const std::vector<int16_t> samples = {1, -1, 32767, -32768, 0, 1234, -4321, 7};
    const std::vector<uint8_t> bytes = MakeWav(2, 8000, samples);
    std::string error;
    auto wav = ParseWav16(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->rate, 8000u);
    EXPECT_EQ(wav->samples, samples);
    EXPECT_EQ(wav->Frames(), 4u);
}

TEST(WavReader, SkipsOtherChunksWithTheirPadding) {
    std::vector<uint8_t> bytes = MakeWav(1, 44100, {5, -5});
    // An odd-sized LIST chunk (3 bytes and a pad byte) between "fmt " and "data".
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Byte 36 is where the 12-byte RIFF header and the 24-byte format chunk end. A reader that
    // ignored the pad byte would look for the next chunk one byte too early and miss "data".
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    auto wav = ParseWav16(bytes.data(), bytes.size(), nullptr);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->samples, (std::vector<int16_t>{5, -5}));
}

TEST(WavReader, CutsADataSizeThatRunsPastTheEnd) {
    std::vector<uint8_t> bytes = MakeWav(1, 44100, {9, 8, 7});
    // Bytes 40 to 43 hold the data size, lowest byte first. It goes from 6 to 0xFFFF = 65535,
    // while 6 bytes, or three samples, are really there.
    bytes[40] = 0xFF;  // data size claims far more than is there
    bytes[41] = 0xFF;
    auto wav = ParseWav16(bytes.data(), bytes.size(), nullptr);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->samples, (std::vector<int16_t>{9, 8, 7}));
}

// One way to spoil a good mono file: either overwrite a byte or cut the file short.
struct BadWav {
    const char* name;
    size_t offset;  // byte to change (ignored when size is cut)
    uint8_t value;
    size_t cutTo;  // 0: keep the size
};

std::ostream& operator<<(std::ostream& out, const BadWav& bad) {
    return out << bad.name;
}

class WavReaderRejects : public testing::TestWithParam<BadWav> {};

TEST_P(WavReaderRejects, Shape) {
    const BadWav& bad = GetParam();
    std::vector<uint8_t> bytes = MakeWav(1, 44100, {1, 2, 3, 4});
    if (bad.cutTo) {
        // A cut to 30 ends inside the format chunk, one to 36 just after it and before any data
        // chunk, and one to 4 leaves the letters RIFF alone.
        bytes.resize(bad.cutTo);
    } else {
        bytes[bad.offset] = bad.value;
    }
    std::string error;
    EXPECT_FALSE(ParseWav16(bytes.data(), bytes.size(), &error)) << bad.name;
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, WavReaderRejects,
    testing::Values(BadWav{"not RIFF", 0, 'X', 0}, BadWav{"not WAVE", 8, 'X', 0},
                    BadWav{"format tag 3", 20, 3, 0}, BadWav{"8-bit", 34, 8, 0},
                    BadWav{"no channels", 22, 0, 0}, BadWav{"block align wrong", 32, 4, 0},
                    BadWav{"truncated header", 0, 0, 30}, BadWav{"no data chunk", 0, 0, 36},
                    BadWav{"only RIFF", 0, 0, 4}));

TEST(WavReader, RejectsZeroBytesAFolderAndWhatIsNoRegularFile) {
    EXPECT_FALSE(ParseWav16(nullptr, 0, nullptr));
    daqmxtest::TempDir dir;
    std::string error;
    EXPECT_FALSE(ReadWav16File(dir.Path().string(), &error));
    EXPECT_FALSE(ReadWav16File((dir.Path() / "missing.wav").string(), &error));
    // A pipe with no writer would block the load for ever; a device would never end.
    const std::string fifo = (dir.Path() / "pipe.wav").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        // Emptied for each path, so that the message of the previous one cannot satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(ReadWav16File(path, &error)) << path;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << path << ": " << error;
    }
}

TEST(WavWriter, AppendsAndKeepsTheHeaderCorrect) {
    daqmxtest::TempDir dir;
    const std::string path = (dir.Path() / "out.wav").string();
    const int16_t first[] = {1, 2, 3, 4};  // two stereo frames
    const int16_t second[] = {-5, 32767};
    // The last argument counts frames, not values: 2 stereo frames are the 4 values of `first`.
    ASSERT_TRUE(AppendWav16(path, 2, 22050, first, 2));
    EXPECT_EQ(daqmxtest::ReadBytes(path), MakeWav(2, 22050, {1, 2, 3, 4}));
    ASSERT_TRUE(AppendWav16(path, 2, 22050, second, 1));
    // Appending must also raise both sizes in the header: the data size from 8 to 12 and the RIFF
    // size from 44 to 48.
    EXPECT_EQ(daqmxtest::ReadBytes(path), MakeWav(2, 22050, {1, 2, 3, 4, -5, 32767}));
}

TEST(WavWriter, ReplacesAFileOfAnotherShape) {
    daqmxtest::TempDir dir;
    const auto path = dir.Path() / "out.wav";
    daqmxtest::WriteBytes(path, MakeWav(2, 22050, {1, 2}));
    const int16_t mono[] = {7};
    ASSERT_TRUE(AppendWav16(path.string(), 1, 22050, mono, 1));
    // The old file has two channels and the new samples one, so nothing of the old file may
    // remain.
    EXPECT_EQ(daqmxtest::ReadBytes(path), MakeWav(1, 22050, {7}));
    daqmxtest::WriteText(path, "not a wav file at all, but long enough to hold a header......");
    ASSERT_TRUE(AppendWav16(path.string(), 1, 22050, mono, 1));
    EXPECT_EQ(daqmxtest::ReadBytes(path), MakeWav(1, 22050, {7}));
}

}  // namespace
}  // namespace daqmxsim
