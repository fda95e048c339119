#pragma once

#include <cstdint>

#include "iomodule/io_module_interface.h"

// The host side of format handling: empty selections, building a selection from a device's
// format, and deciding whether a format fits a stored selection.

// All zero except formatIndex -1.
IoFormatSelection EmptyFormatSelection();

// The selection for format number `formatIndex` of a device, with all of the format's channels
// in order: flags, reserved4, kind, channelCount and the sample sizes are copied, sampleRate is
// the format's maxSampleRate, channelMap[k] = k for every channel k, -1 elsewhere.
IoFormatSelection BuildFormatSelection(const IoFormatInfo& format, int32_t formatIndex);

// True when `format` fits `selection`: same kind, bitsPerSample and bytesPerSample; at least one
// selected channel and each of them a valid channel of the format; and minSampleRate <=
// sampleRate <= maxSampleRate. A selection claiming more channels than a selection can hold
// fits nothing.
bool FormatFits(const IoFormatInfo& format, const IoFormatSelection& selection);

// The number of channels of a format that the host may address: channelCount, at most 64.
int32_t UsableChannelCount(const IoFormatInfo& format);

// The display text of a format kind: "uknown", "pcm", "pcm", "proprietary", "file" for kinds 0
// to 4, "invalid format" for any other value.
const char* FormatKindText(int32_t kind);
