#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace nidaq {

using DeviceIdBytes = std::array<uint8_t, 16>;

// The identity of one offered device across runs: up to five leading characters of the DAQ
// device name, so that the bytes begin readably, filled up to 16 bytes with the leading bytes
// of the SHA-1 digest of module id, device name and task name (concatenated as they are).
DeviceIdBytes MakeDeviceId(std::string_view moduleId, std::string_view deviceName,
                           std::string_view taskName);

}  // namespace nidaq
