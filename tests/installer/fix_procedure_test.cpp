// The repair procedure: what it checks before touching anything, what it logs, and how each
// failure after the checks is reported instead of being passed off as success.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "tests/installer/installer_fixture.h"

namespace warblex::installer::testing {
namespace {

// The spelling mistakes belong to the expected text: the box is compared as a whole, so correcting
// them here alone would fail the test.
std::string FolderBoxText(const fs::path& moduleFolder) {
    return "The folder " + moduleFolder.string() +
           " does not exist. This is most likey becasue version 2 of TUI is not installed.If "
           "this is the case, do not use this tool -- it is only for TUI2. Otherwise, create "
           "the folder, and try again.";
}

using FixTest = InstallerFixture;

TEST_F(FixTest, EveryCheckThatFailsShowsItsBoxAndTouchesNothing) {
    // `spoil` is a plain function pointer, so its lambdas can capture nothing and are handed the
    // root. `memo` shows how far the run got: a missing source file stops it before the first memo
    // line, while a bad IO_Modules is noticed only after "target files found.".
    const struct {
        const char* what;
        void (*spoil)(const fs::path& root);
        std::vector<std::string> memo;
        bool folderBox;  // else the box names the missing file
        const char* missing;
    } cases[] = {
        {"no control module",
         [](const fs::path& r) { fs::remove(r / "work/warblex.ocx"); },
         {},
         false,
         "warblex.ocx"},
        {"no sound-card module",
         [](const fs::path& r) { fs::remove(r / "work/wb_alsa.iom"); },
         {},
         false,
         "wb_alsa.iom"},
        {"no NI-DAQmx module",
         [](const fs::path& r) { fs::remove(r / "work/wb_Nidaq.iom"); },
         {},
         false,
         "wb_Nidaq.iom"},
        {"a file named IO_Modules",
         [](const fs::path& r) {
             // The folder has to go first, since a file cannot be written over a directory of the
             // same name.
             fs::remove_all(r / "tui/IO_Modules");
             WriteFile(r / "tui/IO_Modules", "not a folder");
         },
         {"target files found."},
         true,
         ""},
        {"no IO_Modules at all",
         [](const fs::path& r) { fs::remove_all(r / "tui/IO_Modules"); },
         {"target files found."},
         true,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest calls this once per test, not per case; calling it again restores the files
        // that the previous case spoiled.
        SetUp();
        c.spoil(root);
        RecordingReporter reporter;
        EXPECT_FALSE(RunFix(settings, reporter));
        EXPECT_EQ(reporter.memo, c.memo);
        const std::string box = c.folderBox
                                    ? FolderBoxText(root / "tui/IO_Modules")
                                    : std::string("Failed: could not find the file ") + c.missing;
        EXPECT_EQ(reporter.errors, std::vector<std::string>{box});
        EXPECT_TRUE(reporter.information.empty());
        for (const FixFile& file : FixFiles()) {
            // The file that the case itself removed is skipped; the others must still be in the
            // work folder with their contents unchanged.
            if (fs::exists(root / "work" / file.name)) {
                EXPECT_EQ(ReadFile(root / "work" / file.name), "new " + file.name);
            }
            // In the folder cases the targets below IO_Modules went with the folder, so the old
            // contents can be compared only in the cases of a missing file.
            if (!c.folderBox) {
                EXPECT_EQ(ReadFile(root / "tui" / file.targetSubpath), "old " + file.name);
            }
        }
        // This file is the trace that a registration leaves, so its absence shows that none was
        // run.
        EXPECT_FALSE(fs::exists(root / "registered"));
    }
}

TEST_F(FixTest, ASuccessfulFixMovesTheFilesRegistersTheModuleAndLogsEachStep) {
    RecordingReporter reporter;
    EXPECT_TRUE(RunFix(settings, reporter));
    EXPECT_EQ(reporter.memo, (std::vector<std::string>{"target files found.", "old files deleted.",
                                                       "target files coppied to their destination",
                                                       "regisetring ActivX", "Done."}));
    EXPECT_TRUE(reporter.errors.empty());
    EXPECT_EQ(reporter.information,
              std::vector<std::string>{"A popup window should have reported success. After "
                                       "testing, please report the outcome to "
                                       "birds@example.org"});
    for (const FixFile& file : FixFiles()) {
        // The files are moved, not copied: the source must be gone as well as the target replaced.
        EXPECT_FALSE(fs::exists(root / "work" / file.name)) << file.name;
        EXPECT_EQ(ReadFile(root / "tui" / file.targetSubpath), "new " + file.name);
    }
    // The module is registered exactly once, and under its installed path rather than the one in
    // the work folder, from which it has just been moved.
    EXPECT_EQ(Registered(), (root / "tui/warblex.ocx").string() + "\n");

    // The sources were moved, so a second run finds none.
    RecordingReporter again;
    EXPECT_FALSE(RunFix(settings, again));
    EXPECT_EQ(again.errors,
              std::vector<std::string>{"Failed: could not find the file warblex.ocx"});
}

TEST_F(FixTest, AFailedRegistrationIsLoggedAndTheFinalBoxSaysSo) {
    // The registration tool will now exit with status 3, a number that must turn up again in the
    // memo.
    SetRegistrationStatus(3);
    RecordingReporter reporter;
    EXPECT_FALSE(RunFix(settings, reporter));
    // The failure line takes the place of the usual registration line, so the memo keeps its five
    // entries. The assertion guards the indexing below.
    ASSERT_EQ(reporter.memo.size(), 5u);
    EXPECT_EQ(reporter.memo[3],
              "failed regisetring ActivX: " + settings.registrationTool + " exited with status 3");
    // "Done." is logged even now, so the memo's last line does not tell success; the return value
    // and the kind of box do.
    EXPECT_EQ(reporter.memo[4], "Done.");
    EXPECT_TRUE(reporter.information.empty());
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_NE(reporter.errors[0].find("Failed"), std::string::npos);
}

TEST_F(FixTest, AFailedMoveStopsBeforeTheRestAndNothingIsRegistered) {
    // A folder where the sound-card module belongs can be neither deleted nor replaced (even
    // by root, which a read-only folder would not stop).
    fs::remove(root / "tui/IO_Modules/wb_alsa.iom");
    // The subfolder matters: an empty folder could simply be deleted, but one with contents makes
    // the delete fail.
    fs::create_directories(root / "tui/IO_Modules/wb_alsa.iom/inside");
    RecordingReporter reporter;
    EXPECT_FALSE(RunFix(settings, reporter));
    ASSERT_GE(reporter.memo.size(), 4u);
    // Only the start of the line is compared, which leaves the wording of the reason after the
    // path free.
    EXPECT_EQ(reporter.memo[1].rfind(
                  "failed to delete " + (root / "tui/IO_Modules/wb_alsa.iom").string(), 0),
              0u)
        << reporter.memo[1];
    // A failed delete does not end the run by itself; the moves are still tried, and the first
    // that fails ends it.
    EXPECT_EQ(reporter.memo[2], "old files not all deleted.");
    EXPECT_EQ(reporter.memo[3].rfind("failed to move " + (root / "work/wb_alsa.iom").string(), 0),
              0u)
        << reporter.memo[3];
    EXPECT_EQ(reporter.memo.back(), "target files not all moved; nothing registered.");
    EXPECT_EQ(reporter.errors.size(), 1u);
    EXPECT_TRUE(reporter.information.empty());
    // The order of the moves shows here: warblex.ocx is already replaced and stays so, with
    // nothing rolled back, while wb_Nidaq.iom still waits in the work folder.
    EXPECT_EQ(ReadFile(root / "tui/warblex.ocx"), "new warblex.ocx");     // moved before it
    EXPECT_EQ(ReadFile(root / "work/wb_Nidaq.iom"), "new wb_Nidaq.iom");  // never reached
    EXPECT_FALSE(fs::exists(root / "registered"));
}

TEST_F(FixTest, FilesMoveAcrossFileSystems) {
    struct stat tmp {
    }, shm{};
    // Different device numbers mean different file systems, between which a plain rename fails and
    // the data has to be copied. Where both folders share one, the test would prove nothing and is
    // skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(root.c_str(), &tmp) != 0 ||
        tmp.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system (/dev/shm) beside " << root;
    // The name is borrowed from the test's root, and anything left under it by an earlier run is
    // cleared first.
    const fs::path work = fs::path("/dev/shm") / root.filename();
    fs::remove_all(work);
    fs::create_directories(work);
    for (const FixFile& file : FixFiles())
        WriteFile(work / file.name, "new " + file.name);
    settings.sourceFolder = work.string();
    RecordingReporter reporter;
    // The result is kept and checked only after the clean-up, so the folder in shared memory is
    // removed whether or not the fix worked.
    const bool fixed = RunFix(settings, reporter);
    fs::remove_all(work);
    EXPECT_TRUE(fixed);
    for (const FixFile& file : FixFiles())
        EXPECT_EQ(ReadFile(root / "tui" / file.targetSubpath), "new " + file.name);
}

// Without a window, for install scripts: the memo on standard output, the boxes on standard
// error, and an exit code that tells.
TEST_F(FixTest, RunWithoutAWindowExitsNonZeroWhenAStepFails) {
    fs::remove(root / "work/wb_Nidaq.iom");
    // The program gets no source option; it is started inside the work folder and looks for the
    // files there. The macro is a string literal that joins its neighbours, and the single quotes
    // keep paths with spaces whole.
    const std::string command = "cd '" + (root / "work").string() +
                                "' && '" PERCHFIX_PROGRAM "' --run --target '" +
                                (root / "tui").string() + "' >'" + (root / "out").string() +
                                "' 2>'" + (root / "err").string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, and WEXITSTATUS has a meaning only if
    // the process ended normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadFile(root / "err"), "Failed: could not find the file wb_Nidaq.iom\n");
    // The missing file is found before the first memo line, so standard output stays empty.
    EXPECT_EQ(ReadFile(root / "out"), "");
}

}  // namespace
}  // namespace warblex::installer::testing
