#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "iomodule/io_module_interface.h"

// The identifier of an IO module kind: the 36 characters of a GUID in text form, without braces
// or terminator. Compared byte for byte.
using ModuleId = std::array<char, IoModuleIdLength>;

// 16 opaque bytes that name one device of one module across runs. The host never interprets
// them; two are equal when all 16 bytes are.
using DeviceId = std::array<uint8_t, IoDeviceIdSize>;

inline ModuleId ModuleIdOf(const IoModuleTable& table) {
    ModuleId id;
    std::memcpy(id.data(), table.moduleId, id.size());
    return id;
}

inline DeviceId DeviceIdOf(const IoDeviceInfo& info) {
    DeviceId id;
    std::memcpy(id.data(), info.deviceId, id.size());
    return id;
}
