#pragma once

#include <cstdint>
#include <string>

#include "iomodule/io_module_interface.h"

// One format of a device as handed to callers: its index in the device's list and a copy of the
// format descriptor.
class IoFormatRef {
  public:
    IoFormatRef();

    int32_t formatIndex = -1;  // -1 while unset
    IoFormatInfo format;

    // The kind text of the format ("invalid format" for an unknown kind).
    const char* KindText() const;
    // The format's display name.
    std::string Name() const;
    // True when the format has channels and 0 <= index < channelCount.
    bool IsValidChannel(int32_t index) const;
    // The display name of channel `index`; false (and `name` untouched) when the index is not
    // valid.
    bool ChannelName(int32_t index, std::string& name) const;
    // Fills `selection` from this format with all its channels, as a page does when the user
    // picks the format.
    void FillSelection(IoFormatSelection& selection) const;
};
