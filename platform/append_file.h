#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Appends `text` to the file at `path` (created when missing) with a single write(2) on a
// descriptor opened with O_APPEND, so that lines appended by several threads or processes never
// interleave. A write that the disk takes only in part is cut back off the file, so the file
// never ends in a piece of `text`. False when nothing was appended.
//
// After the write, at least `reserveBytes` stay allocated beyond the file's end (fallocate,
// keeping the size), so that later appends still find room once the disk is full; whatever
// the file system cannot reserve is left unreserved.
bool AppendWholeText(const std::string& path, std::string_view text, uint64_t reserveBytes);

// Creates the file when missing and reserves room beyond its end as AppendWholeText does.
// False when the file cannot be created or opened.
bool ReserveAppendRoom(const std::string& path, uint64_t reserveBytes);

}  // namespace platform
