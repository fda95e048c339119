/*
 * Checks where a run may write its output and writes whole files there. OutputPathProblem is the
 * check made beforehand and changes no output; WriteWholeFile does the writing and reports its own
 * failures, since a folder can change or a disk fill up in between. WriteSummaryFile adds the
 * message for the user. All of them use error codes or stream states for file errors and turn them
 * into text or false.
 */
#include "host/output_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/console_text.h"
#include "platform/path_check.h"

namespace warblex::host {
namespace {

namespace fs = std::filesystem;

// weakly_canonical follows links in the part of the path that exists and tidies the rest as text,
// so it also works for a file not yet there. When a step fails, the path is compared in its tidied
// form instead.
fs::path Resolved(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        return fs::path(path).lexically_normal();
    fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    if (Resolved(a) == Resolved(b))
        return true;
    std::error_code error;
    // Catches hard links, whose paths differ even when resolved. If the files cannot be compared,
    // for example because they are missing, the answer is false.
    return fs::equivalent(a, b, error);
}

std::string OutputPathProblem(const std::string& path, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        if (!input.empty() && SameFile(path, input))
            return "is " + input + ", which the run reads; writing it would destroy it";
    }
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status))
        return "is a folder";
    if (fs::exists(status) && !fs::is_regular_file(status))
        return {};  // a device or a pipe: written as it is
    // Resolved first because a bare name such as "events.json" has an empty parent path; made
    // absolute, its folder is the current one.
    const fs::path folder = Resolved(path).parent_path();
    if (!fs::is_directory(folder, error))
        return "is in " + folder.string() + ", which is not a folder";
    const std::string problem = platform::FolderWriteProblem(folder.string());
    return problem.empty() ? std::string() : "cannot be written: " + problem;
}

bool WriteWholeFile(const std::string& path, const std::string& text, std::string& problem) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    const bool direct = fs::exists(status) && !fs::is_regular_file(status);
    const fs::path target(path);
    // For "out/sum.json" this is "out/.sum.json.writing". Staying in the same folder lets the
    // rename replace the target in one step instead of crossing file systems.
    const fs::path written =
        direct ? target : target.parent_path() / ("." + target.filename().string() + ".writing");
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        // Checked after the flush, because buffered text may fail only when it is really written,
        // as on a full disk.
        if (!out) {
            problem = "cannot write " + written.string();
            out.close();
            if (!direct)
                fs::remove(written, error);
            return false;
        }
        out.close();
        // Closing can fail too, so the file counts as complete only after this second check.
        if (!out) {
            problem = "cannot finish writing " + written.string();
            if (!direct)
                fs::remove(written, error);
            return false;
        }
    }
    if (direct)
        return true;
    fs::rename(written, target, error);
    if (error) {
        // The message is built before the remove, which reuses the same error variable.
        problem = "cannot rename " + written.string() + " to " + path + ": " + error.message();
        fs::remove(written, error);
        return false;
    }
    return true;
}

bool WriteSummaryFile(const std::string& path, const std::string& text, std::ostream& err) {
    std::string problem;
    if (WriteWholeFile(path, text, problem))
        return true;
    err << "warblex: the summary was not written: " << ConsoleText(problem) << "\n";
    return false;
}

}  // namespace warblex::host
