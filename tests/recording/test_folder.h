#pragma once

#include <string>
#include <vector>

namespace warblex::test {

// A fresh folder under the temporary path, removed with everything in it at the end.
class TestFolder {
  public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& path() const { return path_; }
    // `name` inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // A subfolder, created.
    std::string Subfolder(const std::string& name) const;
    // Names of the regular files directly inside `folder`, sorted.
    static std::vector<std::string> FilesIn(const std::string& folder);

  private:
    std::string path_;
};

// Writes `contents` to `path`, replacing what was there.
void WriteFile(const std::string& path, const std::string& contents);
std::string ReadWholeFile(const std::string& path);

}  // namespace warblex::test
