#include "platform/library_trial.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/dynamic_library.h"

extern char** environ;

namespace platform {
namespace {

// The probe beside the image that holds this code (the control module); for programs of the
// build tree that link this code themselves (tests, tools), the build's staged probe.
std::string ProbePath() {
    const std::string image = LibraryFileNameOf(reinterpret_cast<const void*>(&TryLoadLibrary));
    const size_t slash = image.rfind('/');
    if (slash != std::string::npos) {
        std::string beside = image.substr(0, slash + 1) + kProbeProgramName;
        if (::access(beside.c_str(), X_OK) == 0)
            return beside;
    }
#ifdef WARBLEX_STAGED_PROBE
    if (::access(WARBLEX_STAGED_PROBE, X_OK) == 0)
        return WARBLEX_STAGED_PROBE;
#endif
    return {};
}

// Everything the probe wrote, once it has ended (a pipe holds far more than the token).
std::string ReadAll(int fd) {
    std::string text;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || text.size() > 256)
            return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace

const char* LibraryTrialText(LibraryTrial trial) {
    switch (trial) {
        case LibraryTrial::Loads:
            return "loads";
        case LibraryTrial::DoesNotLoad:
            return "the loader refuses it, or it lacks the entry point";
        case LibraryTrial::Crashes:
            return "loading it crashed, ended or stalled a trial process";
        case LibraryTrial::NotTried:
            return "no trial load could be made";
    }
    return "unknown";
}

LibraryTrial TryLoadLibrary(const std::string& path, const char* symbol, uint32_t timeoutMs) {
    const std::string probe = ProbePath();
    if (probe.empty())
        return LibraryTrial::NotTried;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return LibraryTrial::NotTried;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string symbolText = symbol != nullptr ? symbol : "";
    std::string probeText = probe;
    std::string pathText = path;
    char* argv[] = {probeText.data(), pathText.data(), symbolText.data(), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, probe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(report[1]);
    if (spawned != 0) {
        ::close(report[0]);
        return LibraryTrial::NotTried;
    }

    int status = 0;
    const timespec pause{0, 1000000};  // 1 ms
    for (uint32_t waited = 0;; ++waited) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0) {
            ::close(report[0]);
            return LibraryTrial::NotTried;
        }
        if (waited >= timeoutMs) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ::close(report[0]);
            return LibraryTrial::Crashes;
        }
        ::nanosleep(&pause, nullptr);
    }
    const std::string said = ReadAll(report[0]);
    ::close(report[0]);
    if (!WIFEXITED(status))
        return LibraryTrial::Crashes;
    if (WEXITSTATUS(status) == kProbeDoesNotLoadStatus)
        return LibraryTrial::DoesNotLoad;
    // An exit of 0 without the token: the library ended the process while it loaded.
    if (WEXITSTATUS(status) == 0 && said == kProbeLoadedToken)
        return LibraryTrial::Loads;
    return LibraryTrial::Crashes;
}

}  // namespace platform
