/*
 * Answers questions about one device from its own copy of the descriptor, with each format lookup
 * and search bounded by the clamped FormatCount.
 */
#include "iomodule/io_device.h"

#include <cstring>

#include "iomodule/format_matching.h"
#include "iomodule/io_format_ref.h"

// Copying the descriptor lets the enumerating module reuse its buffer for the next device.
IoDevice::IoDevice(IoModule* owner, const IoDeviceInfo& info) : owner_(owner), info_(info) {}

std::string IoDevice::Name() const {
    return std::string(info_.name, strnlen(info_.name, sizeof info_.name));
}

int32_t IoDevice::FormatCount() const {
    // A count of -3 is read as 0, and 25 as 20.
    if (info_.formatCount < 0)
        return 0;
    const int32_t limit = IoMaxFormats;
    return info_.formatCount < limit ? info_.formatCount : limit;
}

bool IoDevice::GetFormat(int32_t index, IoFormatRef& ref) const {
    if (index < 0 || index >= FormatCount())
        return false;
    ref.formatIndex = index;
    ref.format = info_.formats[index];
    return true;
}

int32_t IoDevice::FindMatchingFormat(const IoFormatSelection& selection) const {
    for (int32_t index = 0; index < FormatCount(); ++index) {
        if (FormatFits(info_.formats[index], selection))
            return index;
    }
    return -1;
}

bool IoDevice::HasMatchingFormat(const IoFormatSelection& selection) const {
    return FindMatchingFormat(selection) != -1;
}

bool IoDevice::ResolveFormat(const IoFormatSelection& selection, IoFormatRef& ref) const {
    // A stored index of -1 reads as 65535, which no device reaches: it means "search".
    int32_t stored = static_cast<uint16_t>(selection.formatIndex);
    // On a device with two formats, a stored 1 is taken even if its kind or rate differs from the
    // selection, while a stored 3 starts a search.
    int32_t index = stored < FormatCount() ? stored : FindMatchingFormat(selection);
    // A failed search yields -1, which GetFormat refuses, leaving ref untouched.
    return GetFormat(index, ref);
}
