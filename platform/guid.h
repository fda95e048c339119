#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

using Guid = std::array<uint8_t, 16>;

// A new random GUID.
Guid NewGuid();
// The 36-character text form: upper-case hex with hyphens, no braces.
std::string GuidText(const Guid& guid);

}  // namespace platform
