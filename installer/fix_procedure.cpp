/*
 * Replaces a set of installed files with new copies and registers the control module by running an
 * external tool. RunFix checks the sources and the module folder first, then deletes the old
 * files, moves the new ones in and calls Register, in that order, since the moves do not replace
 * and the tool is given the module at its final place. Every step goes through the same FixFiles
 * table and tells its outcome to the reporter. A missing source or folder or a failed move ends
 * the run; a failed deletion or registration only turns the final result to false.
 */
#include "installer/fix_procedure.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file.h"

extern char** environ;

namespace warblex::installer {
namespace {

// An empty folder gives the bare name, not a path from the root.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string Reason(int error) {
    return std::strerror(error);
}

// Runs `tool module` (never through a shell) and waits for it; empty when it exited with 0,
// else why not.
std::string Register(const std::string& tool, const std::string& module) {
    // argv takes pointers to writable characters, hence the copies, which must live until the
    // spawn returns.
    std::string toolText = tool;
    std::string moduleText = module;
    char* argv[] = {toolText.data(), moduleText.data(), nullptr};
    pid_t child = -1;
    // Searches PATH when the tool's name has no slash. The error comes back as the result and not
    // in errno, so Reason is given `spawned`.
    const int spawned = ::posix_spawnp(&child, tool.c_str(), nullptr, nullptr, argv, environ);
    if (spawned != 0)
        return "could not start " + tool + ": " + Reason(spawned);
    int status = 0;
    // A signal caught by this process can interrupt the wait; the child is then still running and
    // has to be waited for again.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return "lost " + tool + ": " + Reason(errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    if (WIFEXITED(status))
        return tool + " exited with status " + std::to_string(WEXITSTATUS(status));
    // Without WUNTRACED, waitpid reports only children that have ended, so what did not exit was
    // killed by a signal.
    return tool + " ended by signal " + std::to_string(WTERMSIG(status));
}

}  // namespace

const std::vector<FixFile>& FixFiles() {
    // The sources lie side by side in one folder, while the targets are spread over the target
    // folder and IO_Modules. The control module comes first, so it is moved before the IO modules.
    static const std::vector<FixFile> files = {
        {"warblex.ocx", "warblex.ocx"},
        {"wb_alsa.iom", "IO_Modules/wb_alsa.iom"},
        {"wb_Nidaq.iom", "IO_Modules/wb_Nidaq.iom"},
    };
    return files;
}

std::string ModuleFolderOf(const FixSettings& settings) {
    return Join(settings.targetFolder, "IO_Modules");
}

bool RunFix(const FixSettings& settings, FixReporter& reporter) {
    for (const FixFile& file : FixFiles()) {
        if (!platform::FileExists(Join(settings.sourceFolder, file.name))) {
            reporter.ErrorBox("Failed: could not find the file " + file.name);
            return false;
        }
    }
    reporter.Log("target files found.");

    const std::string moduleFolder = ModuleFolderOf(settings);
    if (!platform::DirectoryExists(moduleFolder)) {
        reporter.ErrorBox("The folder " + moduleFolder +
                          " does not exist. This is most likey becasue version 2 of TUI is not "
                          "installed." +
                          "If this is the case, do not use this tool -- it is only for TUI2. "
                          "Otherwise, create the folder, and try again.");
        return false;
    }

    bool ok = true;
    for (const FixFile& file : FixFiles()) {
        const std::string target = Join(settings.targetFolder, file.targetSubpath);
        // A file that was not there counts as deleted, so a first installation passes. The test
        // relies on errno as DeleteFile left it, so no other call may come between them.
        if (!platform::DeleteFile(target) && errno != ENOENT) {
            reporter.Log("failed to delete " + target + ": " + Reason(errno));
            // The loop goes on, so the log names each file that could not be deleted.
            ok = false;
        }
    }
    reporter.Log(ok ? "old files deleted." : "old files not all deleted.");

    // A move onto a file that could not be deleted fails as well, and is reported as such.
    bool moved = true;
    for (const FixFile& file : FixFiles()) {
        const std::string source = Join(settings.sourceFolder, file.name);
        const std::string target = Join(settings.targetFolder, file.targetSubpath);
        if (!platform::MoveFileNoReplace(source, target)) {
            reporter.Log("failed to move " + source + " to " + target + ": " + Reason(errno));
            moved = false;
            // Files already moved are not taken back: if the second move fails, the first file
            // stays in the target folder and the other two in the source folder.
            break;  // the files after it stay where they are
        }
    }
    if (!moved) {
        reporter.Log("target files not all moved; nothing registered.");
        reporter.ErrorBox(
            "Failed: the files could not all be moved; see the log above. After "
            "fixing the cause, please report the outcome to " +
            settings.contactAddress);
        return false;
    }
    reporter.Log("target files coppied to their destination");

    const std::string problem =
        Register(settings.registrationTool, Join(settings.targetFolder, "warblex.ocx"));
    if (problem.empty()) {
        reporter.Log("regisetring ActivX");
    } else {
        reporter.Log("failed regisetring ActivX: " + problem);
        ok = false;
    }
    reporter.Log("Done.");
    // `ok` also remembers the deletions, so a run that moved and registered everything still ends
    // in the error box if one of them failed.
    if (ok) {
        reporter.InformationBox(
            "A popup window should have reported success. After testing, please report the "
            "outcome to " +
            settings.contactAddress);
    } else {
        reporter.ErrorBox(
            "Failed: not every step worked; see the log above. Please report the "
            "outcome to " +
            settings.contactAddress);
    }
    return ok;
}

}  // namespace warblex::installer
