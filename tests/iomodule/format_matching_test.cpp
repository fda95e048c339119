/*
 * Checks how a wanted format is compared with the formats a device offers, and the texts for
 * format kinds and result codes. Format and Selection build the two sides of a comparison: what a
 * device can do, and what is asked for. The tests go from the single fit rule up to IoDevice,
 * which applies it across its list, and to IoFormatRef, which holds the format found together with
 * its index.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "iomodule/format_matching.h"
#include "iomodule/io_device.h"
#include "iomodule/io_format_ref.h"
#include "iomodule/io_result_text.h"

namespace {

IoFormatInfo Format(int32_t kind, uint16_t channels, uint32_t minRate, uint32_t maxRate,
                    const char* name = "fmt") {
    IoFormatInfo format;
    std::memset(&format, 0, sizeof format);
    format.kind = kind;
    // These two fields get distinct non-zero values, so a test can tell whether they were copied.
    format.flags = 0x30;
    format.reserved4 = 7;
    format.channelCount = channels;
    format.bitsPerSample = 16;
    format.bytesPerSample = 2;
    format.minSampleRate = minRate;
    format.maxSampleRate = maxRate;
    std::strcpy(format.name, name);
    // The names stop at IoMaxChannels, the size of the array, even when a larger channel count is
    // given.
    for (int c = 0; c < channels && c < IoMaxChannels; ++c) {
        std::snprintf(format.channelNames[c], IoChannelNameSize, "ch%d", c);
    }
    return format;
}

// Channels go into the map in the order given: {1, 0} sets entry 0 to 1, entry 1 to 0 and the
// count to 2. The list must not be longer than IoMaxChannels.
IoFormatSelection Selection(int32_t kind, std::initializer_list<int16_t> channels,
                            uint32_t rate = 44100) {
    IoFormatSelection selection = EmptyFormatSelection();
    selection.kind = kind;
    selection.bitsPerSample = 16;
    selection.bytesPerSample = 2;
    selection.sampleRate = rate;
    for (int16_t channel : channels)
        selection.channelMap[selection.channelCount++] = channel;
    return selection;
}

TEST(FormatMatching, EmptySelectionIsZeroWithIndexMinusOne) {
    IoFormatSelection selection = EmptyFormatSelection();
    IoFormatSelection expected;
    // Both sides are compared byte by byte, padding included, so the expected value is zeroed as a
    // whole first.
    std::memset(&expected, 0, sizeof expected);
    expected.formatIndex = -1;
    EXPECT_EQ(0, std::memcmp(&selection, &expected, sizeof selection));
}

TEST(FormatMatching, BuildingCopiesTheFormatWithAllChannels) {
    IoFormatInfo format = Format(IoKindInterleavedPcm, 3, 8000, 48000);
    IoFormatSelection selection = BuildFormatSelection(format, 5);
    EXPECT_EQ(5, selection.formatIndex);
    EXPECT_EQ(0x30, selection.flags);
    EXPECT_EQ(7, selection.reserved12);
    EXPECT_EQ(IoKindInterleavedPcm, selection.kind);
    EXPECT_EQ(3, selection.channelCount);
    EXPECT_EQ(16, selection.bitsPerSample);
    EXPECT_EQ(2, selection.bytesPerSample);
    // From the range 8000 to 48000 the builder takes the highest rate.
    EXPECT_EQ(48000u, selection.sampleRate);
    // Entries past the channel count hold -1, so with three channels the map reads 0, 1, 2, -1 and
    // so on.
    for (int k = 0; k < IoMaxChannels; ++k)
        EXPECT_EQ(k < 3 ? k : -1, selection.channelMap[k]);
}

struct FitCase {
    const char* what;
    IoFormatSelection selection;
    bool fits;
};

// Kind and sample sizes must be equal, at least one channel must be asked for, and each channel in
// use must exist in the format. The order of channels is free, so {1, 0} fits. Both ends of the
// rate range belong to it: 8000 and 44100 fit, 7999 and 44101 do not.
TEST(FormatMatching, FitRuleTable) {
    const IoFormatInfo format = Format(IoKindPcm, 2, 8000, 44100);
    IoFormatSelection wrongBits = Selection(IoKindPcm, {0});
    wrongBits.bitsPerSample = 8;
    IoFormatSelection wrongBytes = Selection(IoKindPcm, {0});
    wrongBytes.bytesPerSample = 4;
    IoFormatSelection tooMany = Selection(IoKindPcm, {0});
    // The map entries not set hold 0, a valid channel, so the refusal must come from the count and
    // not from a bad entry.
    tooMany.channelCount = IoMaxChannels + 1;
    const FitCase cases[] = {
        {"same kind, channel 0", Selection(IoKindPcm, {0}), true},
        {"both channels", Selection(IoKindPcm, {1, 0}), true},
        {"other kind", Selection(IoKindInterleavedPcm, {0}), false},
        {"other bits", wrongBits, false},
        {"other bytes", wrongBytes, false},
        {"no channel", Selection(IoKindPcm, {}), false},
        {"channel = channelCount", Selection(IoKindPcm, {2}), false},
        {"negative channel", Selection(IoKindPcm, {-1}), false},
        {"second entry invalid", Selection(IoKindPcm, {0, 2}), false},
        {"rate at minimum", Selection(IoKindPcm, {0}, 8000), true},
        {"rate below minimum", Selection(IoKindPcm, {0}, 7999), false},
        {"rate above maximum", Selection(IoKindPcm, {0}, 44101), false},
        {"more channels than a selection holds", tooMany, false},
    };
    for (const FitCase& row : cases) {
        EXPECT_EQ(row.fits, FormatFits(format, row.selection)) << row.what;
    }
}

// Kinds 1 and 2 share one text, and numbers outside 0 to 4 fall back to "invalid format". The
// spelling "uknown" is what the function returns, so changing it there breaks this test.
TEST(FormatMatching, KindTexts) {
    const struct {
        int32_t kind;
        const char* text;
    } cases[] = {{0, "uknown"},         {1, "pcm"},  {2, "pcm"},
                 {3, "proprietary"},    {4, "file"}, {5, "invalid format"},
                 {-1, "invalid format"}};
    for (const auto& row : cases)
        EXPECT_STREQ(row.text, FormatKindText(row.kind)) << row.kind;
}

TEST(IoResultTexts, EveryCodeHasItsOwnText) {
    const IoResult codes[] = {IoOk,
                              IoFailed,
                              IoOutOfMemory,
                              IoInvalidArgument,
                              IoIndexOutOfRange,
                              IoVersionMismatch,
                              IoNotSupported,
                              IoTooLong};
    std::set<std::string> texts;
    for (IoResult code : codes) {
        std::string text = IoResultText(code);
        EXPECT_NE("unknown result", text) << code;
        texts.insert(text);
    }
    // The set drops duplicates, so equal sizes mean that no two codes share a text.
    EXPECT_EQ(std::size(codes), texts.size());
    EXPECT_STREQ("unknown result", IoResultText(0x30000));
}

// A device of three formats: two kind-2 formats (1 and 2 channels) and one kind-4.
struct DeviceFixture {
    IoDeviceInfo info;
    DeviceFixture() {
        std::memset(&info, 0, sizeof info);
        info.formats[0] = Format(IoKindPcm, 1, 44100, 44100, "mono");
        info.formats[1] = Format(IoKindPcm, 2, 44100, 44100, "two");
        info.formats[2] = Format(IoKindFile, 1, 44100, 44100, "file");
        // The count has to match the entries filled above, since the device takes its number of
        // formats from it.
        info.formatCount = 3;
    }
};

TEST(IoDeviceFormats, GetFormatOnlyInsideTheList) {
    DeviceFixture fixture;
    IoDevice device(nullptr, fixture.info);
    IoFormatRef ref;
    ASSERT_TRUE(device.GetFormat(2, ref));
    EXPECT_EQ(2, ref.formatIndex);
    EXPECT_EQ("file", ref.Name());
    EXPECT_FALSE(device.GetFormat(3, ref));
    EXPECT_FALSE(device.GetFormat(-1, ref));
}

// The count comes from the module and may be anything: 1000 is cut to the array size and -3
// becomes 0, so loops over the formats stay inside the array.
TEST(IoDeviceFormats, FormatCountStaysWithinTheArray) {
    DeviceFixture fixture;
    fixture.info.formatCount = 1000;
    EXPECT_EQ(IoMaxFormats, IoDevice(nullptr, fixture.info).FormatCount());
    fixture.info.formatCount = -3;
    EXPECT_EQ(0, IoDevice(nullptr, fixture.info).FormatCount());
}

TEST(IoDeviceFormats, MatchingFindsTheLowestFittingIndex) {
    DeviceFixture fixture;
    IoDevice device(nullptr, fixture.info);
    // Channel 0 fits both PCM formats and the lower index wins. Channel 1 exists only in the
    // two-channel format, so format 0 is passed over and 1 is returned.
    EXPECT_EQ(0, device.FindMatchingFormat(Selection(IoKindPcm, {0})));
    EXPECT_EQ(1, device.FindMatchingFormat(Selection(IoKindPcm, {1})));
    EXPECT_EQ(2, device.FindMatchingFormat(Selection(IoKindFile, {0})));
    EXPECT_EQ(-1, device.FindMatchingFormat(Selection(IoKindProprietary, {0})));
    EXPECT_FALSE(device.HasMatchingFormat(Selection(IoKindPcm, {2})));
}

// An index inside the list is trusted as it is: 2 gives the file format although the selection
// asks for PCM. Any other index starts a search by the fit rule, which can still fail. The index
// is a signed 16-bit field, so a stored 65535 reads as -1.
TEST(IoDeviceFormats, ResolveTakesAStoredIndexOrSearches) {
    DeviceFixture fixture;
    IoDevice device(nullptr, fixture.info);
    const struct {
        const char* what;
        int16_t formatIndex;
        IoFormatSelection selection;
        int32_t expected;  // -1: does not resolve
    } cases[] = {
        {"index in range, taken without matching", 2, Selection(IoKindPcm, {1}), 2},
        {"65535 searches", -1, Selection(IoKindPcm, {1}), 1},
        {"beyond the range searches", 3, Selection(IoKindPcm, {0}), 0},
        {"far beyond the range searches", 0x7FFF, Selection(IoKindFile, {0}), 2},
        {"search without a fit", -1, Selection(IoKindProprietary, {0}), -1},
    };
    // The row is copied because the index under test is written into its selection.
    for (auto row : cases) {
        row.selection.formatIndex = row.formatIndex;
        IoFormatRef ref;
        EXPECT_EQ(row.expected != -1, device.ResolveFormat(row.selection, ref)) << row.what;
        if (row.expected != -1) {
            EXPECT_EQ(row.expected, ref.formatIndex) << row.what;
        }
    }
}

TEST(IoFormatRefs, ChannelsAndSelection) {
    IoFormatRef ref;
    ref.formatIndex = 4;
    ref.format = Format(IoKindInterleavedPcm, 2, 44100, 44100);
    std::string name = "untouched";
    EXPECT_TRUE(ref.IsValidChannel(1));
    EXPECT_TRUE(ref.ChannelName(1, name));
    EXPECT_EQ("ch1", name);
    EXPECT_FALSE(ref.IsValidChannel(2));
    EXPECT_FALSE(ref.IsValidChannel(-1));
    name = "untouched";
    // On failure the output text is left as it was, so a caller can fill in a default beforehand.
    EXPECT_FALSE(ref.ChannelName(2, name));
    EXPECT_EQ("untouched", name);
    EXPECT_STREQ("pcm", ref.KindText());
    IoFormatSelection selection = EmptyFormatSelection();
    ref.FillSelection(selection);
    EXPECT_EQ(4, selection.formatIndex);
    EXPECT_EQ(2, selection.channelCount);

    IoFormatRef silent;
    silent.format = Format(IoKindPcm, 0, 44100, 44100);
    // With no channels even channel 0 is invalid.
    EXPECT_FALSE(silent.IsValidChannel(0));
    silent.format.kind = 9;
    EXPECT_STREQ("invalid format", silent.KindText());
}

}  // namespace
