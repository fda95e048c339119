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

namespace {

// One probe process, from its start to the verdict.
struct Probe {
    size_t index = 0;
    pid_t child = -1;
    int report = -1;  // read end of the probe's standard output
    uint32_t waitedMs = 0;
};

// Starts the probe for `path`; false (and nothing left open) when it cannot be started.
bool StartProbe(const std::string& probe, const std::string& path, const char* symbol,
                Probe& started) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string symbolText = symbol != nullptr ? symbol : "";
    std::string probeText = probe;
    std::string pathText = path;
    char* argv[] = {probeText.data(), pathText.data(), symbolText.data(), nullptr};
    const int spawned =
        ::posix_spawn(&started.child, probe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(report[1]);
    if (spawned != 0) {
        ::close(report[0]);
        return false;
    }
    started.report = report[0];
    return true;
}

// The verdict on a probe that has ended with `status`.
LibraryTrial VerdictOf(int status, const std::string& said) {
    if (!WIFEXITED(status))
        return LibraryTrial::Crashes;
    if (WEXITSTATUS(status) == kProbeDoesNotLoadStatus)
        return LibraryTrial::DoesNotLoad;
    // An exit of 0 without the token: the library ended the process while it loaded.
    if (WEXITSTATUS(status) == 0 && said == kProbeLoadedToken)
        return LibraryTrial::Loads;
    return LibraryTrial::Crashes;
}

}  // namespace

LibraryTrial TryLoadLibrary(const std::string& path, const char* symbol, uint32_t timeoutMs) {
    return TryLoadLibraries({path}, symbol, timeoutMs).front();
}

std::vector<LibraryTrial> TryLoadLibraries(const std::vector<std::string>& paths,
                                           const char* symbol, uint32_t timeoutMs) {
    std::vector<LibraryTrial> trials(paths.size(), LibraryTrial::NotTried);
    const std::string probe = ProbePath();
    if (probe.empty())
        return trials;

    std::vector<Probe> running;
    size_t next = 0;
    const timespec pause{0, 1000000};  // 1 ms
    while (next < paths.size() || !running.empty()) {
        while (next < paths.size() && running.size() < kTrialsAtOnce) {
            Probe started;
            started.index = next;
            if (StartProbe(probe, paths[next], symbol, started))
                running.push_back(started);
            ++next;
        }
        for (size_t i = 0; i < running.size();) {
            Probe& p = running[i];
            int status = 0;
            const pid_t done = ::waitpid(p.child, &status, WNOHANG);
            bool ended = true;
            if (done == p.child) {
                trials[p.index] = VerdictOf(status, ReadAll(p.report));
            } else if (done < 0) {
                trials[p.index] = LibraryTrial::NotTried;
            } else if (p.waitedMs >= timeoutMs) {
                ::kill(p.child, SIGKILL);
                ::waitpid(p.child, &status, 0);
                trials[p.index] = LibraryTrial::Crashes;
            } else {
                ended = false;
            }
            if (ended) {
                ::close(p.report);
                running[i] = running.back();
                running.pop_back();
            } else {
                ++i;
            }
        }
        if (!running.empty()) {
            ::nanosleep(&pause, nullptr);
            for (Probe& p : running)
                ++p.waitedMs;
        }
    }
    return trials;
}

}  // namespace platform
