#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

int OpenForAppend(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Blocks already allocated beyond the end are reused by later appends without asking the file
// system for more space; a full disk refuses a reservation, which is fine.
void Reserve(int fd, uint64_t reserveBytes) {
    struct stat status {};
    if (reserveBytes == 0 || ::fstat(fd, &status) != 0)
        return;
    const auto allocated = static_cast<uint64_t>(status.st_blocks) * 512u;
    const auto size = static_cast<uint64_t>(status.st_size);
    if (allocated >= size + reserveBytes / 2)
        return;
    ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(size),
                static_cast<off_t>(reserveBytes));
}

}  // namespace

bool AppendWholeText(const std::string& path, std::string_view text, uint64_t reserveBytes) {
    const int fd = OpenForAppend(path);
    if (fd < 0)
        return false;
    ssize_t written;
    do {
        written = ::write(fd, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    bool appended = written == static_cast<ssize_t>(text.size());
    if (written > 0 && !appended) {
        // The disk took only a part: cut it off again, unless something was appended after it
        // meanwhile (then the part stays rather than losing another writer's text).
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        struct stat status {};
        if (end >= written && ::fstat(fd, &status) == 0 && status.st_size == end)
            ::ftruncate(fd, end - written);
    }
    if (appended)
        Reserve(fd, reserveBytes);
    appended = ::close(fd) == 0 && appended;
    return appended;
}

bool ReserveAppendRoom(const std::string& path, uint64_t reserveBytes) {
    const int fd = OpenForAppend(path);
    if (fd < 0)
        return false;
    Reserve(fd, reserveBytes);
    return ::close(fd) == 0;
}

}  // namespace platform
