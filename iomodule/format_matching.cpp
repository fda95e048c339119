/*
 * Converts between what a device offers and what a selection stores: BuildFormatSelection writes a
 * format out as a selection, and FormatFits decides whether a format can serve one. No state is
 * kept between calls. Too many channels are treated in two ways: UsableChannelCount caps the
 * number, while FormatFits refuses the selection.
 */
#include "iomodule/format_matching.h"

#include <cstring>

IoFormatSelection EmptyFormatSelection() {
    IoFormatSelection selection;
    std::memset(&selection, 0, sizeof selection);
    selection.formatIndex = -1;
    return selection;
}

int32_t UsableChannelCount(const IoFormatInfo& format) {
    const int32_t limit = IoMaxChannels;
    return format.channelCount < limit ? format.channelCount : limit;
}

IoFormatSelection BuildFormatSelection(const IoFormatInfo& format, int32_t formatIndex) {
    IoFormatSelection selection = EmptyFormatSelection();
    selection.formatIndex = static_cast<int16_t>(formatIndex);
    selection.flags = format.flags;
    selection.reserved12 = format.reserved4;
    selection.kind = format.kind;
    // Copied without a cap: above IoMaxChannels the map is filled to its end and FormatFits later
    // rejects the selection.
    selection.channelCount = format.channelCount;
    selection.bitsPerSample = format.bitsPerSample;
    selection.bytesPerSample = format.bytesPerSample;
    selection.sampleRate = format.maxSampleRate;
    for (int k = 0; k < IoMaxChannels; ++k) {
        selection.channelMap[k] = k < format.channelCount ? static_cast<int16_t>(k) : -1;
    }
    return selection;
}

bool FormatFits(const IoFormatInfo& format, const IoFormatSelection& selection) {
    if (format.kind != selection.kind || format.bitsPerSample != selection.bitsPerSample ||
        format.bytesPerSample != selection.bytesPerSample) {
        return false;
    }
    // Has to precede the loop, which would otherwise read past the end of channelMap.
    if (selection.channelCount == 0 || selection.channelCount > IoMaxChannels)
        return false;
    for (int k = 0; k < selection.channelCount; ++k) {
        int32_t channel = selection.channelMap[k];
        if (channel < 0 || channel >= format.channelCount)
            return false;
    }
    // Both ends are included, so the maxSampleRate that BuildFormatSelection stores passes the
    // upper bound.
    return format.minSampleRate <= selection.sampleRate &&
           selection.sampleRate <= format.maxSampleRate;
}

// The result is a string literal, which the caller must not free.
const char* FormatKindText(int32_t kind) {
    switch (kind) {
        case IoKindUnknown:
            return "uknown";
        case IoKindInterleavedPcm:
        case IoKindPcm:
            return "pcm";
        case IoKindProprietary:
            return "proprietary";
        case IoKindFile:
            return "file";
        default:
            return "invalid format";
    }
}
