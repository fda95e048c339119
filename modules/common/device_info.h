#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "iomodule/io_module_interface.h"

namespace module_common {

using DeviceIdBytes = std::array<uint8_t, IoDeviceIdSize>;

// A device's identity across runs: up to five leading characters of `readable`, so that the
// bytes begin readably, filled up to 16 bytes with the leading bytes of the SHA-1 digest of
// `hashed`, concatenated as they are.
DeviceIdBytes HashedDeviceId(std::string_view readable,
                             std::initializer_list<std::string_view> hashed);

// The one format of a file-playing output device: kind 4, "wav", 44100 Hz,
// "(file) 44100hz Mono wav player".
void FillPlayerFormat(IoFormatInfo& format);

// An input format of `kind` at 44100 Hz, 16 bits, with these channels (at most 64 are listed;
// channels beyond them cannot be chosen) and this display name.
void FillInputFormat(IoFormatInfo& format, int32_t kind, const std::vector<std::string>& channels,
                     const std::string& name);

}  // namespace module_common
