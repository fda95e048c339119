#pragma once

#include <string>
#include <vector>

namespace warblex::installer {

// Where perchfix takes its files from and puts them.
struct FixSettings {
    // The folder holding the new copies (the working folder when run by a person).
    std::string sourceFolder = ".";
    // The host application's installation folder; its IO modules live in IO_Modules beneath it.
    std::string targetFolder = "/opt/tui";
    // The registration tool, run on the moved control module with a fixed argument list.
    std::string registrationTool = "warblex-regsvr";
    // Who to tell how it went; a setting of the build.
    std::string contactAddress;
};

// How the procedure shows what it does: the memo and the two kinds of message box.
class FixReporter {
  public:
    virtual ~FixReporter() = default;
    virtual void Log(const std::string& line) = 0;
    virtual void ErrorBox(const std::string& text) = 0;
    virtual void InformationBox(const std::string& text) = 0;
};

// The files perchfix replaces, in the order it moves them.
struct FixFile {
    std::string name;           // in the source folder
    std::string targetSubpath;  // beneath the target folder
};
const std::vector<FixFile>& FixFiles();

// The target folder beneath which the IO modules must already exist.
std::string ModuleFolderOf(const FixSettings& settings);

// Replaces the control module and the two IO modules in the target folder with the copies in
// the source folder and registers the control module, reporting every step. Nothing is
// touched unless all three sources exist and the module folder does. A deletion that fails
// (other than of a file that is not there), a move that fails or a registration that fails is
// logged as failed with its reason; nothing after a failed move is deleted or registered,
// and the final box then says that the fix failed. True when every step worked.
bool RunFix(const FixSettings& settings, FixReporter& reporter);

}  // namespace warblex::installer
