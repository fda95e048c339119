// A library whose constructor waits until TRIAL_RENDEZVOUS_COUNT processes have loaded it at
// the same time (each leaves a file named after its pid in the folder TRIAL_RENDEZVOUS_DIR).
// Tried one after another, every load stalls until it is killed; tried side by side, they all
// meet and load.
#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int TrialSymbol() {
    return 7;
}

namespace {

int EntriesIn(const char* folder) {
    DIR* dir = ::opendir(folder);
    if (dir == nullptr)
        return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(dir);
    return count;
}

__attribute__((constructor)) void WaitForTheOthers() {
    const char* folder = std::getenv("TRIAL_RENDEZVOUS_DIR");
    const char* countText = std::getenv("TRIAL_RENDEZVOUS_COUNT");
    if (folder == nullptr || countText == nullptr)
        return;
    char mine[4096];
    std::snprintf(mine, sizeof mine, "%s/%d", folder, static_cast<int>(::getpid()));
    const int fd = ::open(mine, O_CREAT | O_WRONLY, 0600);
    if (fd >= 0)
        ::close(fd);
    const int expected = std::atoi(countText);
    const timespec pause{0, 5000000};  // 5 ms
    while (EntriesIn(folder) < expected)
        ::nanosleep(&pause, nullptr);
}

}  // namespace
