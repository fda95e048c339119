/*
 * Lists the entries of one folder that match a shell pattern, reading them one at a time from a
 * directory stream opened on construction and closed on destruction. A failed open leaves the
 * stream null, and the search then yields nothing.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace platform {

struct DirectorySearch::State {
    std::string folder;
    std::string pattern;
    DIR* dir = nullptr;
};

DirectorySearch::DirectorySearch(const std::string& folder, const std::string& pattern)
    : state_(std::make_unique<State>()) {
    state_->folder = folder;
    state_->pattern = pattern;
    state_->dir = ::opendir(folder.c_str());
}

DirectorySearch::~DirectorySearch() {
    if (state_->dir != nullptr)
        ::closedir(state_->dir);
}

bool DirectorySearch::IsOpen() const {
    return state_->dir != nullptr;
}

bool DirectorySearch::Next(DirectoryEntry& entry) {
    if (state_->dir == nullptr)
        return false;
    while (dirent* found = ::readdir(state_->dir)) {
        // With FNM_PERIOD a leading dot must be matched explicitly, so "*" skips hidden names.
        if (::fnmatch(state_->pattern.c_str(), found->d_name, FNM_PERIOD) != 0)
            continue;
        entry.name = found->d_name;
        if (found->d_type != DT_UNKNOWN && found->d_type != DT_LNK) {
            entry.isDirectory = found->d_type == DT_DIR;
        } else {
            // The type may be unreported or a link; stat follows links, so a link to a folder
            // counts as a folder.
            struct stat info {};
            std::string path = state_->folder + "/" + entry.name;
            entry.isDirectory = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        return true;
    }
    return false;
}

}  // namespace platform
