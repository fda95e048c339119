// The WAV reader: which shapes of file it takes, and what it makes of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/common/memory_byte_source.h"
#include "modules/common/wav_reader.h"
#include "test_support.h"

namespace module_common {
namespace {

using nidaqtest::MakeWav;
using nidaqtest::Pcm16Bytes;
using nidaqtest::WavShape;

// All samples the reader gives for these bytes, or none when it rejects them.
std::optional<std::vector<int16_t>> ReadAll(const std::vector<uint8_t>& bytes) {
    MemoryByteSource source(bytes);
    WavReader reader(source);
    // A rejected file gives nullopt, while an accepted one with no samples gives an empty vector,
    // so the tests can tell the two apart.
    if (!reader.Open())
        return std::nullopt;
    std::vector<int16_t> samples;
    // With full reads the buffer fills at samples 0, 4095, 8190 and so on, so an odd size keeps
    // read boundaries from falling on round multiples.
    int16_t buffer[4095];
    while (true) {
        int64_t count = reader.Read(buffer, 4095);
        // Zero and negative counts both end the loop; the comparison with SampleCount() below is
        // what exposes a read that stopped early.
        if (count <= 0)
            break;
        samples.insert(samples.end(), buffer, buffer + count);
    }
    // EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(static_cast<int64_t>(samples.size()), reader.SampleCount());
    return samples;
}

TEST(WavReaderTest, AcceptedShapesGiveTheDataBytesAs16BitMonoSamples) {
    const std::vector<uint8_t> stereo = Pcm16Bytes({100, -100, 200, -200, 300, -300});
    // 8-bit bytes 0x80 0x7F 0x01 0xFF pair up into 0x7F80 and 0xFF01.
    const std::vector<uint8_t> eightBit = {0x80, 0x7F, 0x01, 0xFF};
    std::vector<uint8_t> trailing = MakeWav(Pcm16Bytes({1, 2}));
    // The row expects {1, 2, 3}: the reader takes everything after the data header as samples, so
    // 03 00 becomes 3 and the lone 04 is dropped.
    trailing.insert(trailing.end(), {0x03, 0x00, 0x04});  // bytes after data, one odd
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> samples;
    };
    // Stereo samples stay interleaved, left and right in turn, and 0xFF01 read as a signed 16-bit
    // value is 65281 - 65536 = -255.
    const Case cases[] = {
        {"plain", MakeWav(Pcm16Bytes({0, 32767, -32768, 5})), {0, 32767, -32768, 5}},
        {"18-byte fmt", MakeWav(Pcm16Bytes({7, -7}), nidaqtest::WithFmtSize(18)), {7, -7}},
        {"stereo", MakeWav(stereo, nidaqtest::WithChannels(2)), {100, -100, 200, -200, 300, -300}},
        {"8-bit", MakeWav(eightBit, nidaqtest::WithBitsPerSample(8)), {0x7F80, -255}},
        {"bytes after data", trailing, {1, 2, 3}},
        {"no samples", MakeWav({}), {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        auto samples = ReadAll(row.bytes);
        ASSERT_TRUE(samples.has_value());
        EXPECT_EQ(*samples, row.samples);
    }
}

TEST(WavReaderTest, RejectsOtherShapesAndBrokenHeaders) {
    const std::vector<uint8_t> good = MakeWav(Pcm16Bytes({1, 2, 3}));
    // Overwrites bytes in a copy without the terminating zero; the text must fit inside the file,
    // since the index is not checked.
    auto changed = [&good](size_t at, const char* text) {
        std::vector<uint8_t> bytes = good;
        for (size_t i = 0; text[i] != '\0'; ++i)
            bytes[at + i] = static_cast<uint8_t>(text[i]);
        return bytes;
    };
    // Writes the size low byte first at offsets 16 to 19, as RIFF stores it: 0xFFFFFFF0 becomes F0
    // FF FF FF.
    auto withFmtSize = [&good](uint32_t size) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[16 + i] = static_cast<uint8_t>(size >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The fmt body starts at offset 20 and an 8-byte chunk header must follow it, so a size of n -
    // 27 in a file of n bytes ends at 20 + n - 27 + 8 = n + 1, one past the end. For 0xFFFFFFF0,
    // adding 20 in 32 bits would wrap to 4 and look small.
    const Case cases[] = {
        {"LIST before data", MakeWav(Pcm16Bytes({1}), nidaqtest::WithChunkBetween("LIST"))},
        {"fact before data", MakeWav(Pcm16Bytes({1}), nidaqtest::WithChunkBetween("fact"))},
        {"floating point", MakeWav(Pcm16Bytes({1}), nidaqtest::WithFormatTag(3))},
        {"no RIFF", changed(0, "RIFX")},
        {"no WAVE", changed(8, "AVI ")},
        {"no fmt", changed(12, "junk")},
        {"fmt size beyond the file", withFmtSize(0xFFFFFFF0u)},
        {"fmt size one too long", withFmtSize(static_cast<uint32_t>(good.size()) - 27)},
        {"empty", {}},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 21)},
        {"truncated before data", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
    };
    for (const Case& row : cases) {
        EXPECT_FALSE(ReadAll(row.bytes).has_value()) << row.what;
    }
}

TEST(WavReaderTest, ReadsAcrossBlocks) {
    // Three whole blocks and a partial one of 17 samples, so both kinds of block end are crossed.
    std::vector<int16_t> samples(3 * WavReader::kBlockSamples + 17);
    // Neighbours differ by 13, so a lost or repeated sample shifts all that follow. The cast wraps
    // large products: i = 2521 gives 32773, stored as -32763.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 13);
    auto read = ReadAll(MakeWav(Pcm16Bytes(samples)));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, samples);
}

}  // namespace
}  // namespace module_common
