#pragma once

#include <cstdint>

namespace jackmod {

// What the module tells the host about itself.
inline constexpr char kModuleId[] = "C27D5E08-61F4-4B9A-8E3C-0A9B4D17E6F2";
inline constexpr char kModuleName[] = "JACK IO Module";
inline constexpr uint16_t kVersionMajor = 1;
inline constexpr uint16_t kVersionMinor = 0;

// The one rate the module serves and the block it delivers.
inline constexpr uint32_t kRate = 44100;
inline constexpr size_t kBlockSamples = 2048;

}  // namespace jackmod
