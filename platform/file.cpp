/*
 * Wraps a POSIX file descriptor with open, read, write and seek, and adds helpers that move,
 * delete and test files by path. The descriptor is the whole open state: -1 means closed, and
 * moving a File hands the descriptor over so that one object closes it. MoveFileNoReplace tries an
 * atomic rename first, then falls back to a hard link, or to a copy plus a hard link across file
 * systems; each of these fails when the target exists.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform {

namespace {
std::atomic<FileWriteHook> writeHook{nullptr};
}  // namespace

void SetFileWriteHookForTesting(FileWriteHook hook) {
    writeHook.store(hook, std::memory_order_seq_cst);
}

File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

bool File::Open(const std::string& path, Create mode, bool deleteOnClose) {
    // Closing first means a failed Open leaves the object closed, while path_ still names the
    // earlier file.
    Close();
    int flags = O_RDWR | O_CLOEXEC;
    switch (mode) {
        case Create::New:
            flags |= O_CREAT | O_EXCL;
            break;
        case Create::Always:
            flags |= O_CREAT | O_TRUNC;
            break;
        case Create::Existing:
            break;
    }
    // O_EXCL makes even Create::Always fail on an existing file here, so the unlink below does not
    // take away a file that was there before. Create::Existing is left out because O_EXCL has no
    // defined meaning without O_CREAT.
    if (deleteOnClose && mode != Create::Existing)
        flags |= O_EXCL;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    fd_ = fd;
    path_ = path;
    if (deleteOnClose)
        ::unlink(path.c_str());
    return true;
}

bool File::Write(const void* data, size_t size, size_t* written) {
    if (const FileWriteHook hook = writeHook.load(std::memory_order_acquire))
        hook(path_);
    size_t done = 0;
    const char* bytes = static_cast<const char*>(data);
    bool ok = fd_ >= 0;
    while (ok && done < size) {
        // write may take fewer bytes than asked: if 60 of 100 go out, done becomes 60 and the next
        // turn offers the remaining 40 from bytes + 60.
        ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return counts as failure too, since retrying it could loop forever.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (written != nullptr)
        *written = done;
    return ok;
}

int64_t File::Read(void* data, size_t size) {
    if (fd_ < 0)
        return -1;
    ssize_t n;
    do {
        // Only an interrupted call is repeated. A short count is passed on as it is, and 0 means
        // the end of the file, so callers must loop to read everything.
        n = ::read(fd_, data, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

int64_t File::Seek(int64_t offset, Origin origin) {
    if (fd_ < 0)
        return -1;
    int whence = origin == Origin::Begin     ? SEEK_SET
                 : origin == Origin::Current ? SEEK_CUR
                                             : SEEK_END;
    return ::lseek(fd_, offset, whence);
}

int64_t File::Size() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return -1;
    return info.st_size;
}

bool File::TruncateHere() {
    // Position gives -1 for a closed file or a failed seek, so this one check covers both.
    int64_t here = Position();
    return here >= 0 && ::ftruncate(fd_, here) == 0;
}

bool File::Flush() {
    return fd_ >= 0 && ::fdatasync(fd_) == 0;
}

void File::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

namespace {

// Copies `from` into a new file `to` (which must not exist), flushed to the disk.
bool CopyIntoNewFile(const std::string& from, const std::string& to) {
    File source;
    if (!source.Open(from, File::Create::Existing))
        return false;
    File target;
    // A failure here returns without an unlink, because a file already under that name does not
    // belong to this copy.
    if (!target.Open(to, File::Create::New))
        return false;
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const int64_t n = source.Read(buffer, sizeof buffer);
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        if (!target.Write(buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    // The flush is part of success because the caller removes the source once the copy is linked
    // into place.
    ok = ok && target.Flush();
    target.Close();
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

// A move between two file systems: the data is copied under a hidden name beside the target,
// which is then linked to the target name (failing when the target exists), so that the target
// never shows a partial file; only then is the source removed.
bool MoveAcrossFileSystems(const std::string& from, const std::string& to) {
    // The partial file sits in the target's folder so that the later link stays within one file
    // system. For example, "/a/b.txt" gives folder "/a/", name "b.txt" and partial
    // "/a/.b.txt.moving".
    const size_t slash = to.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : to.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? to : to.substr(slash + 1);
    const std::string partial = folder + "." + name + ".moving";
    if (!CopyIntoNewFile(from, partial))
        return false;
    const bool linked = ::link(partial.c_str(), to.c_str()) == 0;
    ::unlink(partial.c_str());
    if (!linked)
        return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EXDEV)
        return MoveAcrossFileSystems(from, to);
    // These two errors can mean that the no-replace flag is not supported; others, such as EEXIST
    // for a taken target, end the move.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without RENAME_NOREPLACE: a hard link fails when the target exists.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

bool DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The final test decides, not `error`: an existing folder counts as success, a regular file at
    // that path as failure.
    return DirectoryExists(path);
}

std::string TempPath() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so path is not empty when back() reads it.
    std::string path = dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
    if (path.back() != '/')
        path += '/';
    return path;
}

}  // namespace platform
