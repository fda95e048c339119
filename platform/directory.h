#pragma once

#include <memory>
#include <string>

namespace platform {

// One entry found by a DirectorySearch.
struct DirectoryEntry {
    std::string name;  // file name without folder
    bool isDirectory = false;
};

// Walks the entries of one folder whose names match a shell pattern such as "*.iom", in the
// order the file system returns them. The entries "." and ".." are returned like any other
// entry when they match, so callers skip them themselves.
class DirectorySearch {
  public:
    DirectorySearch(const std::string& folder, const std::string& pattern);
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    // False when the folder could not be opened.
    bool IsOpen() const;
    // The next matching entry; false when there are no more.
    bool Next(DirectoryEntry& entry);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
