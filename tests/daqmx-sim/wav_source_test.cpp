// WAV sources: blocks copied in runs across the end of the file, and the decoded files shared
// between sources and loads.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sources.h"
#include "test_support.h"
#include "wav_cache.h"

namespace daqmxsim {
namespace {

using daqmxtest::MakeWav;

// Three frames of a stereo file: channel 0 is 10, 11, 12 and channel 1 is -1, -2, -3.
const std::vector<int16_t> kStereo = {10, -1, 11, -2, 12, -3};

// One read from a source: `count` samples of one file channel, starting at sample `index`, which
// may lie past the file's three frames.
struct Span {
    int channel;
    bool loop;
    int64_t index;
    size_t count;
};

std::ostream& operator<<(std::ostream& out, const Span& s) {
    return out << "channel " << s.channel << (s.loop ? " looping" : "") << " from " << s.index
               << " count " << s.count;
}

class WavSourceSpans : public testing::TestWithParam<Span> {};

TEST_P(WavSourceSpans, GiveTheFileSampleAtEachIndex) {
    const Span span = GetParam();
    daqmxtest::TempDir dir;
    const std::string path = (dir.Path() / "room.wav").string();
    daqmxtest::WriteBytes(path, MakeWav(2, 44100, kStereo));
    SourceConfig config;
    config.kind = SourceKind::Wav;
    config.path = path;
    config.fileChannel = span.channel;
    config.loop = span.loop;
    WavCache wavs;
    std::string error;
    auto source = MakeSource(config, 44100.0, &wavs, &error);
    ASSERT_TRUE(source) << error;

    // Written one sample at a time from the file's frames, independently of the runs.
    std::vector<double> expected(span.count);
    for (size_t i = 0; i < span.count; ++i) {
        int64_t frame = span.index + static_cast<int64_t>(i);
        // Looping folds the index into the file: 3000000001 % 3 is 1, so that row starts with 11,
        // 12, 10. Such an index does not fit a signed 32-bit integer.
        if (span.loop) {
            frame %= 3;
        }
        // Samples are interleaved: channel 1 of frame 2 is element 2 * 2 + 1 = 5, which is -3.
        // Past the end, a source that does not loop gives zeros.
        expected[i] = frame < 3 ? kStereo[static_cast<size_t>(frame) * 2 + span.channel] : 0.0;
    }
    // No 16-bit sample has this value, so an element that Generate leaves unwritten fails the
    // comparison, even where 0.0 is expected.
    std::vector<double> out(span.count, -99999.0);
    source->Generate(span.index, out.data(), out.size());
    EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, WavSourceSpans,
                         testing::Values(Span{0, false, 0, 2}, Span{1, false, 1, 7},
                                         Span{0, false, 5, 4}, Span{1, true, 0, 3},
                                         Span{0, true, 2, 10}, Span{1, true, 7, 1},
                                         Span{0, true, 3000000001, 9}, Span{1, true, 4, 0}));

TEST(WavCacheTest, SharesAFileUntilItChangesAndKeepsNoFailure) {
    daqmxtest::TempDir dir;
    const std::string path = (dir.Path() / "song.wav").string();
    WavCache wavs;
    std::string error;
    // Nothing exists at the path yet. The failure must not be remembered, since the same path has
    // to load once the file is written.
    EXPECT_FALSE(wavs.Get(path, &error));
    EXPECT_FALSE(error.empty());

    daqmxtest::WriteBytes(path, MakeWav(1, 44100, {1, 2, 3}));
    auto first = wavs.Get(path, &error);
    ASSERT_TRUE(first) << error;
    // Compares the handles, not the samples: an unchanged file must give the very same object.
    EXPECT_EQ(wavs.Get(path, &error), first);

    // One sample more makes the file 52 bytes instead of 50, so it differs in size as well as in
    // content.
    daqmxtest::WriteBytes(path, MakeWav(1, 44100, {4, 5, 6, 7}));
    auto changed = wavs.Get(path, &error);
    ASSERT_TRUE(changed) << error;
    EXPECT_EQ(changed->samples, (std::vector<int16_t>{4, 5, 6, 7}));
    EXPECT_EQ(first->samples, (std::vector<int16_t>{1, 2, 3}));  // still whole for its holders

    wavs.Clear();
    auto again = wavs.Get(path, &error);
    ASSERT_TRUE(again);
    // `changed` is still held, so its address cannot be reused and a different handle proves a new
    // decoding.
    EXPECT_NE(again, changed);
    EXPECT_EQ(again->samples, changed->samples);
}

}  // namespace
}  // namespace daqmxsim
