/*
 * Owns one file descriptor, -1 when closed, and reads through it at explicit offsets. Open closes
 * any earlier file first and keeps the new descriptor only once fstat has shown a regular file, so
 * a failed Open leaves the object closed.
 */
#include "platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool ReadOnlyFile::Open(const std::string& path) {
    Close();
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; it is refused below.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

int64_t ReadOnlyFile::ReadAt(int64_t offset, void* data, size_t size) const {
    if (fd_ < 0 || offset < 0)
        return -1;
    size_t done = 0;
    char* bytes = static_cast<char*>(data);
    while (done < size) {
        // A read may return less than asked, so the loop goes on behind it: after 60 of 100 bytes
        // at offset 50, it asks for 40 at 110.
        ssize_t n = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes already read are reported rather than the error, so a short count does not prove
        // the end of the file.
        if (n < 0)
            return done > 0 ? static_cast<int64_t>(done) : -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t ReadOnlyFile::Size() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return -1;
    return info.st_size;
}

void ReadOnlyFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform
