#pragma once

#include <cstdint>

namespace nidaq {

// What the module tells the host about itself.
inline constexpr char kModuleId[] = "5A3C9E20-7B41-4D6F-A8E2-3C0F91B6D7E4";
inline constexpr char kModuleName[] = "Nidaq IO Module";
inline constexpr uint16_t kVersionMajor = 1;
inline constexpr uint16_t kVersionMinor = 0;

// The one rate the module reports; the samples come at the rate of the saved task's clock.
inline constexpr uint32_t kReportedRate = 44100;

}  // namespace nidaq
