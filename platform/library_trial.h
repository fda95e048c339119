#pragma once

#include <cstdint>
#include <string>

namespace platform {

// How a trial load of a library ended.
enum class LibraryTrial {
    Loads,        // the library loaded and has the symbol
    DoesNotLoad,  // the loader refused it, or the symbol is missing
    Crashes,      // loading it killed the trial process, or it did not finish in time
    NotTried,     // no trial process could be started
};

// Loads the library at `path` in a short-lived copy of this process and looks up `symbol`.
//
// The system's loader trusts a library's tables: a file that is whole but corrupt (a damaged
// copy, a half-written update) can crash the process that loads it, inside the loader, before
// any of its code runs. Loading it first in a throw-away copy of the process keeps such a file
// from taking a running recorder down. The copy writes nothing to this process's output and
// runs no exit handlers; it is killed when it takes longer than `timeoutMs`.
LibraryTrial TryLoadLibrary(const std::string& path, const char* symbol, uint32_t timeoutMs);

}  // namespace platform
