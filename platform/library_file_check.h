#pragma once

#include <string>

namespace platform {

// True when `path` is a regular file that holds a whole shared library of this process's kind:
// its header and every part the loader maps lie inside the file. The loader maps a library's
// parts without checking the file's length, and touching a part cut off by truncation kills the
// process, so callers that load libraries from folders anyone can fill check them first.
bool IsCompleteSharedLibraryFile(const std::string& path);

}  // namespace platform
