#pragma once

#include <cstdint>
#include <string>

#include "iomodule/io_ids.h"
#include "iomodule/io_module_interface.h"

class IoFormatRef;
class IoModule;

// One input or output device of a module, as its descriptor was copied at enumeration. Owned by
// its module; never changes while the module stays loaded.
class IoDevice {
  public:
    IoDevice(IoModule* owner, const IoDeviceInfo& info);
    virtual ~IoDevice() = default;
    IoDevice(const IoDevice&) = delete;
    IoDevice& operator=(const IoDevice&) = delete;

    IoModule* Owner() const { return owner_; }
    const IoDeviceInfo& Info() const { return info_; }
    DeviceId Id() const { return DeviceIdOf(info_); }
    // The device's display name (at most 63 characters, even when the module left no NUL).
    std::string Name() const;

    // The number of valid formats: the descriptor's formatCount, kept within 0..20 so that a
    // faulty descriptor cannot make callers read beyond the format array.
    int32_t FormatCount() const;
    // For 0 <= index < FormatCount: `ref` receives the index and a copy of that format.
    bool GetFormat(int32_t index, IoFormatRef& ref) const;
    // The lowest index whose format fits `selection`; -1 when none.
    int32_t FindMatchingFormat(const IoFormatSelection& selection) const;
    bool HasMatchingFormat(const IoFormatSelection& selection) const;
    // The selection's formatIndex read as an unsigned 16-bit number when it is below
    // FormatCount (taken without matching); otherwise the matching format; false when none.
    bool ResolveFormat(const IoFormatSelection& selection, IoFormatRef& ref) const;

  protected:
    IoModule* owner_;
    IoDeviceInfo info_;
};
