#include "platform/path_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

std::string WriteProblem(const std::string& folder) {
    if (::access(folder.c_str(), W_OK | X_OK) == 0)
        return {};
    const int error = errno;
    if (error == EROFS)
        return folder + " is on a read-only file system";
    return folder + " cannot be written (" + std::strerror(error) + ")";
}

}  // namespace

std::string FolderWriteProblem(const std::string& path) {
    if (path.empty())
        return "no folder is given";
    // The folder itself, then each parent in turn until one exists.
    std::string folder = path;
    for (;;) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return folder + " is not a folder";
            return WriteProblem(folder);
        }
        const int error = errno;
        if (error == ENAMETOOLONG)
            return "the path " + path + " is too long for the file system";
        // A part of the path that is a file shows as ENOTDIR: going up finds and names it.
        if (error != ENOENT && error != ENOTDIR)
            return folder + " cannot be used (" + std::strerror(error) + ")";
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos)
            folder = ".";
        else
            folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace platform
