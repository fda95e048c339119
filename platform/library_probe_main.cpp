// warblex-library-probe LIBRARY [SYMBOL]: the trial load of a library in a process of its own
// (see library_trial.h). Loads LIBRARY, looks up SYMBOL when given, and only then writes
// kProbeLoadedToken to its standard output, so that a library that ends the process while it
// loads (exit(0) in a constructor) cannot pass for one that loaded.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "platform/library_trial.h"

int main(int argc, char** argv) {
    // Every way out is _exit: no exit handler of a library (or of a leak checker) may run and
    // change the status.
    if (argc < 2)
        ::_exit(platform::kProbeDoesNotLoadStatus);
    void* handle = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    const bool loads =
        handle != nullptr && (argc < 3 || argv[2][0] == '\0' || ::dlsym(handle, argv[2]));
    if (!loads)
        ::_exit(platform::kProbeDoesNotLoadStatus);
    const size_t length = std::strlen(platform::kProbeLoadedToken);
    if (::write(STDOUT_FILENO, platform::kProbeLoadedToken, length) != static_cast<ssize_t>(length))
        ::_exit(platform::kProbeDoesNotLoadStatus);
    ::_exit(0);
}
