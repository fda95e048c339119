// Fuzzes the IO module loader: the input is written as the only module file of a fresh
// IO_Modules folder, which a catalogue then loads in a child process. Whatever the file holds,
// loading must end normally; a child that dies of a signal, an abort or a sanitizer report is a
// finding, reported by aborting here so that libFuzzer keeps the input.
//
// The parent runs the file check the loader relies on as well, in process, so that libFuzzer
// sees its coverage (the child's coverage is lost with the child).

#include <poll.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "iomodule/io_module_catalogue.h"
#include "platform/library_file_check.h"

namespace {

// How long a child may take to load one file before it counts as hanging.
constexpr int kChildSeconds = 20;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "iom_loader_fuzz: %s\n", what);
    std::abort();
}

std::string TemporaryRoot() {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    if (root.back() != '/')
        root += '/';
    return root;
}

bool WriteAll(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Loads the modules of `base` with a catalogue of the child's own and leaves without running
// the process's exit handlers (the parent's state belongs to the parent). A child that fails
// just dies with the sanitizer's report: libFuzzer's own crash handling (which writes the input
// and prints statistics) stays with the parent.
[[noreturn]] void LoadInChild(const std::string& base) {
    __sanitizer_set_death_callback(nullptr);
    for (int signal : {SIGABRT, SIGILL, SIGINT, SIGTERM})
        std::signal(signal, SIG_DFL);
    {
        IoModuleCatalogue catalogue;
        catalogue.LoadFrom(base);
        for (int32_t i = 0; i < catalogue.ModuleCount(); ++i) {
            if (catalogue.ModuleAt(i) == nullptr)
                _exit(3);
        }
        catalogue.UnloadAll();
    }
    _exit(0);
}

[[noreturn]] void KillHangingChild(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    Fail("the child hangs loading the module file");
}

// Waits for the child, killing it after kChildSeconds; its wait status. Waits on a pidfd where
// the kernel has them, else polls.
int WaitForChild(pid_t child) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        pollfd exited{pidfd, POLLIN, 0};
        int ready;
        do {
            ready = poll(&exited, 1, kChildSeconds * 1000);
        } while (ready < 0 && errno == EINTR);
        close(pidfd);
        if (ready == 0)
            KillHangingChild(child);
    }
    timespec pause{0, 20'000};  // grows to 5 ms
    const time_t deadline = time(nullptr) + kChildSeconds;
    while (true) {
        int status = 0;
        const pid_t done = waitpid(child, &status, pidfd >= 0 ? 0 : WNOHANG);
        if (done == child)
            return status;
        if (done < 0 && errno != EINTR)
            Fail("waitpid failed");
        if (time(nullptr) > deadline)
            KillHangingChild(child);
        nanosleep(&pause, nullptr);
        if (pause.tv_nsec < 5'000'000)
            pause.tv_nsec *= 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string base = TemporaryRoot() + "warblex-iom-fuzz.XXXXXX";
    if (mkdtemp(base.data()) == nullptr)
        Fail("cannot create a temporary folder");
    const std::string folder = base + "/" + IoModuleCatalogue::kModuleFolderName;
    const std::string file = folder + "/fuzz.iom";
    if (mkdir(folder.c_str(), 0700) != 0 || !WriteAll(file, data, size))
        Fail("cannot write the module file");

    (void)platform::IsCompleteSharedLibraryFile(file);
    if (IoModuleCatalogue::ScanModuleFolder(base).size() != 1)
        Fail("the module folder does not list its one file");

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        Fail("fork failed");
    if (child == 0)
        LoadInChild(base);
    const int status = WaitForChild(child);

    unlink(file.c_str());
    rmdir(folder.c_str());
    rmdir(base.c_str());

    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "iom_loader_fuzz: the child died of signal %d (%s)\n",
                     WTERMSIG(status), strsignal(WTERMSIG(status)));
        std::abort();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "iom_loader_fuzz: the child exited with status %d\n",
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        std::abort();
    }
    return 0;
}
