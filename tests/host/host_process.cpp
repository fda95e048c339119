/*
 * Runs the program under test through the shell and hands back its exit code and output. The
 * results pass through files with fixed names in the work folder, read once the shell has ended.
 * Two runs at the same time therefore need different folders, which TempFolder provides.
 */
#include "host_process.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace hosttest {

namespace fs = std::filesystem;

std::vector<std::string> HostResult::ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::string Quote(const fs::path& path) {
    // Inside single quotes only the quote itself is special: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : path.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    // The unnamed stream is closed at the end of the statement, so a program started next finds
    // the text in place.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

HostResult RunHost(const std::string& arguments, const fs::path& workFolder,
                   const std::string& launcher) {
    // The redirections take effect after the cd, so workFolder must be absolute.
    const fs::path out = workFolder / "host.out";
    const fs::path err = workFolder / "host.err";
    const fs::path rc = workFolder / "host.rc";
    // The exit status comes back through a file, so nothing here decodes a wait status.
    const std::string command = "cd " + Quote(workFolder) + " && { " + launcher + " " +
                                Quote(WARBLEX_PROGRAM) + " " + arguments + " >" + Quote(out) +
                                " 2>" + Quote(err) + "; echo $? >" + Quote(rc) + "; }";
    HostResult result;
    // The closing echo hides the program's own failure from this status; exitCode stays -1 when,
    // for example, the cd fails.
    if (std::system(command.c_str()) != 0)
        return result;
    result.exitCode = std::atoi(ReadFile(rc).c_str());
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

TempFolder::TempFolder() {
    // Tests run in parallel processes: the name must differ between them.
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("warblex-host-test-" + std::to_string(random()) + std::to_string(random()));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // With the error code, a failed removal does not throw out of the destructor.
    fs::remove_all(path_, ignored);
}

}  // namespace hosttest
