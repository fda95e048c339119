/*
 * Builds a throwaway installation on disk and records what the fix says about it. SetUp lays out
 * the source and target folders under root and points settings at them. A test then hands settings
 * and a reporter to the procedure and inspects the files, the reporter's lists and the tool's
 * record. The registration tool is a shell script, so its arguments come back through a file that
 * Registered() reads.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "installer/fix_procedure.h"

namespace warblex::installer::testing {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty text, so Registered() returns "" when the tool was
// not run.
inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A working folder with the three new files and an installed target with the old ones, under
// a root of this process's own; a registration tool that records what it was asked to
// register and exits with `registrationStatus`.
class InstallerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("wbperchfix-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed skips TearDown, and a later process may get the same id, so
        // leftovers are cleared first.
        fs::remove_all(root);
        fs::create_directories(root / "work");
        fs::create_directories(root / "tui" / "IO_Modules");
        for (const FixFile& file : FixFiles()) {
            WriteFile(root / "work" / file.name, "new " + file.name);
            WriteFile(root / "tui" / file.targetSubpath, "old " + file.name);
        }
        settings.sourceFolder = (root / "work").string();
        settings.targetFolder = (root / "tui").string();
        settings.contactAddress = "birds@example.org";
        SetRegistrationStatus(0);
    }
    void TearDown() override { fs::remove_all(root); }

    // Can be called again within a test: the script is rewritten with the new status, while the
    // record of earlier calls stays, since the script appends to it.
    void SetRegistrationStatus(int status) {
        const fs::path tool = root / "regsvr";
        WriteFile(tool, "#!/bin/sh\necho \"$@\" >> '" + (root / "registered").string() +
                            "'\nexit " + std::to_string(status) + "\n");
        // A newly written file has no execute permission, and the script needs it to be started as
        // a program.
        fs::permissions(tool, fs::perms::owner_all);
        settings.registrationTool = tool.string();
    }
    std::string Registered() const { return ReadFile(root / "registered"); }

    fs::path root;
    FixSettings settings;
};

// Keeps what the procedure reports.
class RecordingReporter : public FixReporter {
  public:
    void Log(const std::string& line) override { memo.push_back(line); }
    void ErrorBox(const std::string& text) override { errors.push_back(text); }
    void InformationBox(const std::string& text) override { information.push_back(text); }

    std::vector<std::string> memo, errors, information;
};

}  // namespace warblex::installer::testing
