#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hosttest {

// The staged warblex program, run as a child process through the shell.
struct HostResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    // The lines of err, without empty ones.
    std::vector<std::string> ErrLines() const;
};

// Runs `warblex <arguments>` (arguments already quoted for the shell) in `workFolder`, with
// its output captured in files there. `launcher`, when given, comes before the program (e.g.
// "env -u DISPLAY").
HostResult RunHost(const std::string& arguments, const std::filesystem::path& workFolder,
                   const std::string& launcher = "");

// Single-quotes a path for the shell.
std::string Quote(const std::filesystem::path& path);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace hosttest
