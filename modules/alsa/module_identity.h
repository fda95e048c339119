#pragma once

#include <cstdint>

namespace alsa {

// What the module tells the host about itself.
inline constexpr char kModuleId[] = "9E4B2C71-3A58-4F0D-B6E1-72D5A8C3F914";
inline constexpr char kModuleName[] = "ALSA IO Module";
inline constexpr uint16_t kVersionMajor = 1;
inline constexpr uint16_t kVersionMinor = 0;

// The one rate and block length of the module: 2048 frames at 44100 Hz, 16 bits.
inline constexpr unsigned kRate = 44100;
inline constexpr unsigned long kBlockFrames = 2048;

}  // namespace alsa
