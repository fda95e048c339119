#pragma once

#include <cstdint>
#include <string_view>

namespace warblex::host {

// The plain setting keys of a session's bird: each one is a bird setting, stored by its ID.
// Keys with their own meaning (Name, Mode, Master, the folders, input, output and the
// schedules) are handled by the parser itself.
struct SettingKey {
    enum class Kind { Long, Float, Flag };  // Flag: a long of 0 or 1, also written true/false

    const char* name;
    Kind kind;
    int32_t id;
    double min;
    double max;
};

// The setting key called `name` (exact spelling), or null.
const SettingKey* FindSettingKey(std::string_view name);

// Every BirdMode name with its bit, for the Mode key.
struct ModeName {
    const char* name;
    int32_t bit;
};
const ModeName* FindModeName(std::string_view name);
inline constexpr int32_t kAllModeBits = 15;

}  // namespace warblex::host
