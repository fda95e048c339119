#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The bytes of the file system holding `folder` that an unprivileged writer may still use
// (statvfs: available blocks times the fragment size); empty when it cannot be asked. May
// block as long as the file system takes to answer: never call it on an audio thread.
std::optional<uint64_t> FreeBytes(const std::string& folder);

// A test seam: when set, FreeBytes answers what the hook answers instead of asking the file
// system. Null, the default, asks the file system.
using FreeBytesHook = std::optional<uint64_t> (*)(const std::string& folder);
void SetFreeBytesHookForTesting(FreeBytesHook hook);

}  // namespace platform
