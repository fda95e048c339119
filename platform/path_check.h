#pragma once

#include <string>

namespace platform {

// Why files cannot be written in the folder `path`, or an empty text when they can: the folder
// exists and this process may create files in it, or it does not exist yet and its nearest
// existing parent is such a folder (so that it can be created). Looks only; creates nothing.
// Catches a path that leads through a file or a device, a name too long for the file system,
// and folders on a read-only mount or without write permission.
std::string FolderWriteProblem(const std::string& path);

// True when something (a file, a folder, a device, a pipe) is at `path`, following links.
bool PathExists(const std::string& path);

}  // namespace platform
