#include "platform/library_trial.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace platform {
namespace {

// Exit statuses of the trial process; any other end (a signal, the loader's own exit on an
// inconsistency it detects) counts as a crash.
constexpr int kLoadsStatus = 0;
constexpr int kDoesNotLoadStatus = 93;

// In the trial process: only calls that need no state of the parent's other threads, then
// _exit, so that no exit handler or buffered output of the parent runs twice.
[[noreturn]] void RunTrial(const char* path, const char* symbol) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    const bool loads = handle != nullptr && (symbol == nullptr || ::dlsym(handle, symbol));
    ::_exit(loads ? kLoadsStatus : kDoesNotLoadStatus);
}

}  // namespace

LibraryTrial TryLoadLibrary(const std::string& path, const char* symbol, uint32_t timeoutMs) {
    const pid_t child = ::fork();
    if (child < 0)
        return LibraryTrial::NotTried;
    if (child == 0)
        RunTrial(path.c_str(), symbol);

    int status = 0;
    const timespec pause{0, 1000000};  // 1 ms
    for (uint32_t waited = 0;; ++waited) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0)
            return LibraryTrial::NotTried;
        if (waited >= timeoutMs) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return LibraryTrial::Crashes;
        }
        ::nanosleep(&pause, nullptr);
    }
    if (!WIFEXITED(status))
        return LibraryTrial::Crashes;
    if (WEXITSTATUS(status) == kLoadsStatus)
        return LibraryTrial::Loads;
    if (WEXITSTATUS(status) == kDoesNotLoadStatus)
        return LibraryTrial::DoesNotLoad;
    return LibraryTrial::Crashes;
}

}  // namespace platform
