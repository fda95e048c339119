// The registry: keys and values, the file form, and updates that stay whole when a process
// dies in the middle and when processes update at the same time.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Returns the whole file unchanged, or an empty string if it cannot be opened.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RegistryKeyTest, PathsCompareWithoutCaseAndRejectEmptyNames) {
    RegistryKey root;
    // Create makes the missing keys along the path as well: CLSID, then {A}, then InprocServer32.
    ASSERT_NE(root.Create("CLSID\\{A}\\InprocServer32"), nullptr);
    // Create on a key that exists returns that key, so this adds a value with an empty name to the
    // {A} made above.
    root.Create("CLSID\\{A}")->SetString("", "Bird");
    struct Row {
        const char* path;
        bool found;
    };
    // An empty path finds the root itself, but an empty name at the start, in the middle or at the
    // end of a path finds nothing.
    const Row table[] = {
        {"CLSID", true},         {"clsid\\{a}", true}, {"CLSID\\{A}\\inprocserver32", true},
        {"CLSID\\{B}", false},   {"CLSID\\", false},   {"\\CLSID", false},
        {"CLSID\\\\{A}", false}, {"", true},
    };
    for (const Row& row : table)
        EXPECT_EQ(root.Find(row.path) != nullptr, row.found) << row.path;
    EXPECT_EQ(root.Create("a\\\\b"), nullptr);
    EXPECT_EQ(root.GetStringAt("clsid\\{A}", ""), "Bird");
    // Lookups ignore case, yet the name stays as it was first written. CLSID has this one subkey,
    // so begin() is {A}.
    EXPECT_EQ(root.Find("CLSID")->subkeys().begin()->first, "{A}");  // case kept
    EXPECT_FALSE(root.Delete("CLSID\\{B}"));
    // Deleting {A} takes its subkey InprocServer32 with it and leaves the parent CLSID in place.
    EXPECT_TRUE(root.Delete("clsid\\{a}"));
    EXPECT_EQ(root.Find("CLSID\\{A}"), nullptr);
    EXPECT_NE(root.Find("CLSID"), nullptr);
    // The empty path names the root, which cannot be deleted.
    EXPECT_FALSE(root.Delete(""));
}

TEST(RegistryFormatTest, EveryTextAndEmptyKeySurvivesTheFileForm) {
    RegistryKey root;
    // The backslash before x separates two keys, so the first is named with quotes and the second
    // is x. In a value name a backslash is an ordinary character. Quotes, backslashes, line ends
    // and control characters would each break the line-based form if written unescaped.
    root.Create("Odd \"name\"\\x")->SetString("quote\"back\\slash", "line\nbreak\r\ttab\x01\x7F");
    // The largest 32-bit number; one more is refused in the table of damaged texts.
    root.Create("Odd \"name\"\\x")->SetNumber("n", 4294967295u);
    // Neither key holds a value, so they survive only if the file form lists keys for their own
    // sake.
    root.Create("Empty\\Leaf");
    root.Create("Unicode")->SetString("", "Grünfink – 鳥");
    RegistryKey read;
    std::string error;
    ASSERT_TRUE(ParseRegistry(FormatRegistry(root), read, &error)) << error;
    EXPECT_TRUE(read == root) << FormatRegistry(read);
    EXPECT_NE(read.Find("Empty\\Leaf"), nullptr);
}

TEST(RegistryFormatTest, DamagedTextIsRefusedWithItsLine) {
    const std::string header = "warblex registry 1\n";
    struct Row {
        std::string text;
        std::string problem;
    };
    const Row table[] = {
        {"", "line 0: the file is empty"},
        {"warblex registry 2\nend\n", "line 1: not a registry file"},
        {header + "key \"A\"\n", "no end line"},
        {header + "key \"A\"\nend", "line 3: the last line has no line end"},
        {header + "end\nkey \"A\"\n", "line 3: text after the end line"},
        {header + "value \"\" string \"x\"\nend\n", "line 2: a value before any key"},
        {header + "key \"A\"\nvalue \"\" string \"x\nend\n", "line 3: a quoted text is not closed"},
        {header + "key \"A\"\nvalue \"\" string \"\\q\"\nend\n", "line 3: unknown escape"},
        {header + "key \"A\"\nvalue \"\" string \"\\x4\"\nend\n", "line 3: a \\x escape"},
        {header + "key \"A\"\nvalue \"\" number 4294967296\nend\n", "line 3: a number value"},
        {header + "key \"A\"\nvalue \"\" number -1\nend\n", "line 3: a number value"},
        {header + "key \"A\"\nvalue \"\" blob 1\nend\n", "line 3: unknown value kind"},
        {header + "key \"A\"\nvalue \"v\" number 1\nvalue \"V\" number 2\nend\n",
         "line 4: the value \"V\" is listed twice"},
        {header + "key \"A\"\nvalue \"\" number 1 2\nend\n", "line 3: text after the value"},
        {header + "key \"A\\\\B\"\nend\n", "line 2: a key name is empty or holds"},
        {header + "key\nend\n", "line 2: a key line names no key"},
        {header + "\nend\n", "line 2: empty line"},
        {header + "keys \"A\"\nend\n", "line 2: unknown line"},
        {header + "end extra\n", "line 2: text after \"end\""},
    };
    for (const Row& row : table) {
        RegistryKey root;
        // The target starts with a key in it, to show that a failed parse leaves it empty and
        // keeps neither old keys nor those read before the damage.
        root.Create("left over");
        std::string error;
        EXPECT_FALSE(ParseRegistry(row.text, root, &error)) << row.text;
        EXPECT_NE(error.find(row.problem), std::string::npos) << row.text << " -> " << error;
        EXPECT_TRUE(root.IsEmpty());
    }
}

class RegistryFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Children forked later
        // inherit the finished path and so share the parent's file.
        folder = fs::temp_directory_path() /
                 ("wbregistry-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        // The "sub" folder is not made here, so the first update has to make it.
        path = folder / "sub" / "registry";
    }
    void TearDown() override {
        // Takes the hook away so that it cannot act on the updates of a later test.
        SetRegistryWriteHookForTesting(nullptr);
        fs::remove_all(folder);
    }

    // Writes `count` values named "<prefix><i>" below key "Big".
    static RegistryFile::Edit AddValues(const std::string& prefix, int count) {
        // Captured by copy, because the edit runs after AddValues has returned and its arguments
        // are gone.
        return [=](RegistryKey& root, std::string*) {
            RegistryKey* big = root.Create("Big");
            // The 40 characters in each value make 200 values more than 9000 bytes of file, enough
            // to reach the last stopping point of the kill test.
            for (int i = 0; i < count; ++i)
                big->SetString(prefix + std::to_string(i), std::string(40, 'x'));
            return true;
        };
    }

    fs::path folder;
    fs::path path;
};

TEST_F(RegistryFileTest, UpdatesMakeTheFolderAndReadBack) {
    RegistryFile file(path.string());
    RegistryKey root;
    std::string error;
    // A missing file reads as an empty registry and is no error.
    ASSERT_TRUE(file.Read(root, &error)) << error;  // no file yet: empty
    EXPECT_TRUE(root.IsEmpty());
    ASSERT_TRUE(file.Update(AddValues("v", 3), &error)) << error;
    ASSERT_TRUE(file.Read(root, &error)) << error;
    EXPECT_EQ(root.Find("Big")->values().size(), 3u);
    // No ".new" file may remain beside the registry after a successful update.
    EXPECT_FALSE(fs::exists(path.string() + ".new"));
    // An edit that refuses leaves the file as it was and fails with the edit's reason.
    const std::string before = ReadBytes(path);
    EXPECT_FALSE(file.Update(
        [](RegistryKey& r, std::string* e) {
            // The edit changes the tree before it refuses, so the comparison below shows that the
            // change was dropped.
            r.Delete("Big");
            *e = "refused";
            return false;
        },
        &error));
    EXPECT_EQ(error, "refused");
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(RegistryFileTest, ADamagedOrUnreachableFileIsNeverOverwritten) {
    // Made by hand, since the file is written here without an update that would make the folder.
    fs::create_directories(path.parent_path());
    { std::ofstream(path) << "warblex registry 1\nkey \"A\"\n"; }
    RegistryFile damaged(path.string());
    std::string error;
    // Taking a damaged file for an empty one would replace all its keys with the new value, so the
    // update must fail. CheckUpdatable has to give the same answer.
    EXPECT_FALSE(damaged.Update(AddValues("v", 1), &error));
    EXPECT_NE(error.find("is damaged, line 2: no end line (the file is cut short)"),
              std::string::npos)
        << error;
    EXPECT_FALSE(damaged.CheckUpdatable(&error));
    EXPECT_EQ(ReadBytes(path), "warblex registry 1\nkey \"A\"\n");

    // A folder that cannot exist (a file stands in its place), and a file that is a folder.
    { std::ofstream(folder / "plain") << "x"; }
    // "plain" is a regular file, so no folder of that name can be made to hold the registry.
    RegistryFile blocked((folder / "plain" / "registry").string());
    EXPECT_FALSE(blocked.Update(AddValues("v", 1), &error));
    EXPECT_NE(error.find("cannot make the registry folder"), std::string::npos) << error;
    EXPECT_FALSE(blocked.CheckUpdatable(&error));
    // Here the path names a folder, which cannot be read as a registry file.
    RegistryFile folderFile(path.parent_path().string());
    EXPECT_FALSE(folderFile.Update(AddValues("v", 1), &error));
    EXPECT_NE(error.find("cannot read the registry"), std::string::npos) << error;
}

// The child stops itself once `stopAt` bytes of the new file are written.
size_t stopAt = 0;
// The count may step past `stopAt`, hence the comparison with >=. SIGSTOP cannot be caught or
// ignored, so the process freezes in the middle of its write until the parent kills it.
void StopAtHook(size_t written) {
    if (written >= stopAt)
        ::raise(SIGSTOP);
}

TEST_F(RegistryFileTest, AProcessKilledInTheMiddleOfAnUpdateLeavesTheOldFileAndNoLock) {
    RegistryFile file(path.string());
    std::string error;
    ASSERT_TRUE(file.Update(AddValues("old", 5), &error)) << error;
    const std::string old = ReadBytes(path);
    // Stops right after the start, at two points on the way and late in the file. The 200 new
    // values take more than 9000 bytes, so the child stops before it is done.
    for (const size_t bytes : {size_t{1}, size_t{512}, size_t{4000}, size_t{9000}}) {
        SCOPED_TRACE(bytes);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child works on its own copy of memory, so the hook and `stopAt` stay unset in the
        // parent. It must leave through _exit: returning would run the fixture's TearDown and
        // delete the folder the parent still uses.
        if (child == 0) {
            stopAt = bytes;
            SetRegistryWriteHookForTesting(StopAtHook);
            std::string childError;
            RegistryFile(path.string()).Update(AddValues("new", 200), &childError);
            ::_exit(0);
        }
        int status = 0;
        // WUNTRACED makes waitpid return when the child stops, not just when it ends. A child that
        // finished its update without stopping fails the next check.
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status));
        // Stopped with part of the new file written and the lock held.
        EXPECT_EQ(ReadBytes(path), old);
        // Opened without O_CREAT, so success also shows that the lock file exists. Opening it
        // here, after the fork, gives the parent a lock handle apart from the child's.
        const int lock = ::open((path.string() + ".lock").c_str(), O_RDWR);
        ASSERT_GE(lock, 0);
        // LOCK_NB fails at once while another process holds the lock; without it the test would
        // hang on the stopped child.
        EXPECT_NE(::flock(lock, LOCK_EX | LOCK_NB), 0);
        ::kill(child, SIGKILL);
        // Waits until the child is really gone. Only then are its files closed and its lock free,
        // so the checks below must not come earlier.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(ReadBytes(path), old);
        // The parent now holds the lock itself and has to close the file before the next round's
        // child can take it.
        EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);  // the dead process holds nothing
        ::close(lock);
    }
    // The next update goes through whole, over the left-over piece.
    ASSERT_TRUE(file.Update(AddValues("new", 200), &error)) << error;
    RegistryKey root;
    ASSERT_TRUE(file.Read(root, &error)) << error;
    // The 5 values named old0 to old4 and the 200 new ones: 205 means that none of the killed
    // updates took anything away.
    EXPECT_EQ(root.Find("Big")->values().size(), 205u);
}

// Each update reads, changes and rewrites the whole file. If two overlapped, the later write would
// drop the other's value, and fewer than 4 * 10 = 40 values would remain.
TEST_F(RegistryFileTest, UpdatesOfSeveralProcessesAtOnceAreAllKept) {
    constexpr int kProcesses = 4;
    constexpr int kUpdatesEach = 10;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RegistryFile mine(path.string());
            for (int u = 0; u < kUpdatesEach; ++u) {
                std::string childError;
                // Names such as p2u7 are different for each process and update, so no value can
                // hide the loss of another.
                const std::string name = "p" + std::to_string(p) + "u" + std::to_string(u);
                // A failed update ends the child with status 1, which the parent checks below; a
                // gtest failure recorded in the child would be lost with it.
                if (!mine.Update(
                        [&](RegistryKey& root, std::string*) {
                            root.Create("Big")->SetNumber(name, static_cast<uint32_t>(u));
                            return true;
                        },
                        &childError))
                    ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    // Waiting starts only after all children are running; a wait inside the loop above would run
    // them one after another.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryKey root;
    std::string error;
    ASSERT_TRUE(RegistryFile(path.string()).Read(root, &error)) << error;
    EXPECT_EQ(root.Find("Big")->values().size(), static_cast<size_t>(kProcesses * kUpdatesEach));
}

TEST(DefaultRegistryPathTest, FollowsTheVariablesInOrder) {
    const char* saved[] = {std::getenv("WARBLEX_REGISTRY"), std::getenv("XDG_CONFIG_HOME"),
                           std::getenv("HOME")};
    // Copies the texts, because setenv may change or release the strings that getenv pointed to.
    const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "",
                                saved[2] ? saved[2] : ""};
    ::setenv("HOME", "/h", 1);
    ::setenv("XDG_CONFIG_HOME", "/x", 1);
    ::setenv("WARBLEX_REGISTRY", "/r/file", 1);
    // WARBLEX_REGISTRY names the file itself, so nothing is appended to it.
    EXPECT_EQ(DefaultRegistryPath(), "/r/file");
    ::setenv("WARBLEX_REGISTRY", "", 1);
    // An empty variable counts as not set, and the next one in order is used.
    EXPECT_EQ(DefaultRegistryPath(), "/x/warblex/registry");
    ::unsetenv("XDG_CONFIG_HOME");
    // Without XDG_CONFIG_HOME the path falls back to .config below HOME.
    EXPECT_EQ(DefaultRegistryPath(), "/h/.config/warblex/registry");
    const char* names[] = {"WARBLEX_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
    for (int i = 0; i < 3; ++i) {
        // The old pointer is only compared with null here, to tell a variable that was unset from
        // one that was empty; the text comes from the copy.
        if (saved[i] != nullptr)
            ::setenv(names[i], keep[i].c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

}  // namespace
}  // namespace platform
