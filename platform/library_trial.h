#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// How a trial load of a library ended.
enum class LibraryTrial {
    Loads,        // the library loaded and has the symbol
    DoesNotLoad,  // the loader refused it, or the symbol is missing
    Crashes,      // loading it killed or ended the trial process, or it did not finish in time
    NotTried,     // no trial process could be started
};

// One line of text per result, for users: "loads", "the loader refuses it or the symbol is
// missing", ...
const char* LibraryTrialText(LibraryTrial trial);

// Loads the library at `path` in a short-lived process of its own and looks up `symbol`.
//
// The system's loader trusts a library's tables: a file that is whole but corrupt (a damaged
// copy, a half-written update) can crash the process that loads it, inside the loader, before
// any of its code runs, and a library's constructors may end or stall the process. Loading it
// first in a throw-away process keeps such a file from taking a running recorder down. That
// process runs the small probe program kProbeProgramName, which lies beside the library (or
// program) holding this code; it is started afresh (posix_spawn), never as a copy of this
// multithreaded process, whose locks another thread may hold at the moment of a fork. It
// writes nothing to this process's output and is killed when it takes longer than
// `timeoutMs`. NotTried when the probe program is missing or cannot be started.
LibraryTrial TryLoadLibrary(const std::string& path, const char* symbol, uint32_t timeoutMs);

// TryLoadLibrary for every path, the result of paths[i] in [i]. Up to kTrialsAtOnce probes
// run at the same time, each with its own `timeoutMs`: a folder of libraries whose
// constructors stall costs about one time-out, not one per file.
std::vector<LibraryTrial> TryLoadLibraries(const std::vector<std::string>& paths,
                                           const char* symbol, uint32_t timeoutMs);
inline constexpr size_t kTrialsAtOnce = 16;

// The probe program's file name, and how it reports.
inline constexpr const char* kProbeProgramName = "warblex-library-probe";
inline constexpr const char* kProbeLoadedToken = "loaded\n";
inline constexpr int kProbeDoesNotLoadStatus = 93;

}  // namespace platform
