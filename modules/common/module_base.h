#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "iomodule/io_module_interface.h"

namespace module_common {

// What a module tells the host about itself in GetTheDriver.
struct ModuleIdentity {
    const char* moduleId;    // 36 characters of GUID text
    const char* moduleName;  // at most 63 characters
    uint16_t versionMajor;
    uint16_t versionMinor;
};

// The state of one IO module behind its table: the operations GetTheDriver installs forward
// to the object in the table's context. Used from the host's control thread, one call at a
// time; no exception may leave an operation (the table's operations catch them).
class ModuleBase {
  public:
    virtual ~ModuleBase() = default;

    virtual IoResult Init() = 0;
    virtual void Term() = 0;
    virtual int32_t DeviceCount(int direction) const = 0;
    virtual IoResult CopyDevice(int direction, int32_t index, IoDeviceInfo* out) const = 0;
    virtual IoResult OpenStream(IoStreamRecord* record, int32_t groupKey) = 0;
    virtual void CloseStream(IoStreamRecord* record) = 0;
    virtual IoResult StartStream(IoStreamRecord* record) = 0;
    virtual IoResult StopStream(IoStreamRecord* record) = 0;
    // What GetTheStatusText reports; empty: nothing to say.
    virtual std::string StatusText() const { return {}; }
};

// GetTheDriver for `module` (made by `instance` on first use): checks the table's header,
// writes the identity and installs the eleven operations.
IoResult FillModuleTable(IoModuleTable* table, const ModuleIdentity& identity,
                         ModuleBase& (*instance)());
// GetTheStatusText for the module of `instance`.
IoResult WriteStatusText(ModuleBase& (*instance)(), char* out, int32_t size);

// The first steps of every OpenStream: IoInvalidArgument for a null record, IoFailed for one
// already open; otherwise clears the eight per-stream slots, stores the group key and
// answers IoOk.
IoResult BeginOpenStream(IoStreamRecord* record, int32_t groupKey);

// GetInputDevice/GetOutputDevice on a list of owned devices that each have Info().
template <typename Devices>
IoResult CopyDeviceInfo(const Devices& devices, int32_t index, IoDeviceInfo* out) {
    if (out == nullptr)
        return IoInvalidArgument;
    if (index < 0 || static_cast<size_t>(index) >= devices.size())
        return IoIndexOutOfRange;
    std::memcpy(out, &devices[static_cast<size_t>(index)]->Info(), sizeof(IoDeviceInfo));
    return IoOk;
}

// Copies `text` into a fixed NUL-terminated field of `size` bytes, cut to fit.
void CopyText(char* field, size_t size, const std::string& text);

}  // namespace module_common
