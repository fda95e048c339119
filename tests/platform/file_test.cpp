/*
 * Exercises the file, folder, GUID, local time and library wrappers against the real system. Tests
 * that need files run in a folder of their own, made before and removed after each one, and check
 * results through the standard library so that a wrapper is not judged only by itself. The
 * remaining tests need no fixture and check text forms, value ranges and failed loads.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/directory.h"
#include "platform/dynamic_library.h"
#include "platform/guid.h"
#include "platform/local_time.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder. The test's name is part of the folder name, which keeps tests
// apart, and SetUp removes what an earlier run may have left there.
class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("wbplat-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }
    // Reads in binary, so bytes come back unchanged. A file that cannot be opened also gives an
    // empty string, so an empty result does not prove that the file exists.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path root_;
};

using FileTest = TempFolder;

// New refuses a file that is there, Existing keeps its bytes and refuses a missing one, and Always
// empties it.
TEST_F(FileTest, CreateModes) {
    platform::File file;
    ASSERT_TRUE(file.Open(Path("a"), platform::File::Create::New));
    ASSERT_TRUE(file.Write("hello", 5));
    file.Close();
    EXPECT_FALSE(file.Open(Path("a"), platform::File::Create::New));  // exists
    ASSERT_TRUE(file.Open(Path("a"), platform::File::Create::Existing));
    file.Close();
    EXPECT_EQ(Contents(Path("a")), "hello");
    ASSERT_TRUE(file.Open(Path("a"), platform::File::Create::Always));
    file.Close();
    EXPECT_EQ(Contents(Path("a")), "");
    EXPECT_FALSE(file.Open(Path("missing"), platform::File::Create::Existing));
}

TEST_F(FileTest, SeekOverwriteAndTruncate) {
    platform::File file;
    ASSERT_TRUE(file.Open(Path("b"), platform::File::Create::Always));
    ASSERT_TRUE(file.Write("0123456789", 10));
    // Writing "ab" at 2 turns the text into "01ab456789" and leaves the position at 4. Seeking -3
    // from the end then gives 10 - 3 = 7, and cutting there leaves "01ab456".
    EXPECT_EQ(file.Seek(2, platform::File::Origin::Begin), 2);
    ASSERT_TRUE(file.Write("ab", 2));
    EXPECT_EQ(file.Seek(-3, platform::File::Origin::End), 7);
    ASSERT_TRUE(file.TruncateHere());
    EXPECT_EQ(file.Size(), 7);
    file.Close();
    EXPECT_EQ(Contents(Path("b")), "01ab456");
}

TEST_F(FileTest, MoveNeverReplacesAnExistingTarget) {
    std::ofstream(Path("from")) << "new";
    std::ofstream(Path("to")) << "old";
    // A refused move must leave both files in place; a plain POSIX rename would have replaced the
    // target.
    EXPECT_FALSE(platform::MoveFileNoReplace(Path("from"), Path("to")));
    EXPECT_EQ(Contents(Path("to")), "old");
    EXPECT_TRUE(platform::FileExists(Path("from")));
    EXPECT_TRUE(platform::MoveFileNoReplace(Path("from"), Path("fresh")));
    EXPECT_FALSE(platform::FileExists(Path("from")));
    EXPECT_EQ(Contents(Path("fresh")), "new");
    EXPECT_TRUE(platform::DeleteFile(Path("fresh")));
    EXPECT_FALSE(platform::DeleteFile(Path("fresh")));
}

// A rename cannot cross file systems, so the move has to copy the data and then delete the source.
TEST_F(FileTest, MoveBetweenFileSystemsCopiesAndStillNeverReplaces) {
    // /dev/shm is a memory file system on Linux, apart from the temporary folder's disk.
    const fs::path other = fs::path("/dev/shm") / ("wbplat-move-" + root_.filename().string());
    std::error_code error;
    fs::create_directories(other, error);
    // The error_code overloads report a missing /dev/shm without throwing, and the test is then
    // skipped.
    if (error || fs::status(other).type() != fs::file_type::directory) {
        GTEST_SKIP() << "no second file system";
    }
    std::string payload(200000, 'x');
    // Since 7 and 256 share no factor, the pattern runs through all 256 byte values, zero and line
    // ends included, before it repeats.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 7);
    std::ofstream(Path("song.wav"), std::ios::binary) << payload;
    std::ofstream(other / "taken.wav") << "old";

    EXPECT_FALSE(platform::MoveFileNoReplace(Path("song.wav"), (other / "taken.wav").string()));
    EXPECT_EQ(Contents((other / "taken.wav").string()), "old");
    EXPECT_TRUE(platform::FileExists(Path("song.wav")));

    ASSERT_TRUE(platform::MoveFileNoReplace(Path("song.wav"), (other / "song.wav").string()));
    EXPECT_FALSE(platform::FileExists(Path("song.wav")));
    EXPECT_EQ(Contents((other / "song.wav").string()), payload);
    // Only the two targets are there: no partial copy is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 2);
    fs::remove_all(other);
}

TEST_F(FileTest, DeleteOnCloseKeepsTheDataReachableOnlyThroughTheOpenFile) {
    platform::File file;
    // The third argument asks for deletion on close. The name is gone as soon as the file is open,
    // while the data lives on until the descriptor is closed.
    ASSERT_TRUE(file.Open(Path("scratch"), platform::File::Create::Always, true));
    EXPECT_FALSE(platform::FileExists(Path("scratch")));
    ASSERT_TRUE(file.Write("abcd", 4));
    // The write left the position at 4, so reading without this seek would find the end of the
    // file.
    ASSERT_EQ(file.Seek(0, platform::File::Origin::Begin), 0);
    char back[4] = {};
    EXPECT_EQ(file.Read(back, 4), 4);
    EXPECT_EQ(std::string(back, 4), "abcd");
    file.Close();
    EXPECT_FALSE(platform::FileExists(Path("scratch")));
}

TEST_F(FileTest, TempPathEndsWithSeparator) {
    std::string temp = platform::TempPath();
    ASSERT_FALSE(temp.empty());
    // With the separator at the end, a file name can be appended directly.
    EXPECT_EQ(temp.back(), '/');
    EXPECT_TRUE(platform::DirectoryExists(temp));
}

using DirectoryTest = TempFolder;

TEST_F(DirectoryTest, PatternMatchesAndReportsFolders) {
    std::ofstream(Path("a.iom")) << "";
    std::ofstream(Path("b.txt")) << "";
    fs::create_directories(root_ / "sub.iom");
    platform::DirectorySearch search(root_.string(), "*.iom");
    ASSERT_TRUE(search.IsOpen());
    // Folder entries come in no fixed order; the map sorts them so that the comparison does not
    // depend on it.
    std::map<std::string, bool> found;
    platform::DirectoryEntry entry;
    while (search.Next(entry))
        found[entry.name] = entry.isDirectory;
    EXPECT_EQ(found, (std::map<std::string, bool>{{"a.iom", false}, {"sub.iom", true}}));
    EXPECT_FALSE(platform::DirectorySearch(Path("none"), "*").IsOpen());
}

TEST(GuidTest, TextFormIsUpperCaseWithHyphensAndNewGuidsDiffer) {
    platform::Guid guid{};
    // Bytes A0 to AF make each place in the text recognizable: hyphens follow bytes 4, 6, 8 and
    // 10.
    for (size_t i = 0; i < guid.size(); ++i)
        guid[i] = static_cast<uint8_t>(0xA0 + i);
    EXPECT_EQ(platform::GuidText(guid), "A0A1A2A3-A4A5-A6A7-A8A9-AAABACADAEAF");
    EXPECT_NE(platform::GuidText(platform::NewGuid()), platform::GuidText(platform::NewGuid()));
}

TEST(LocalTimeTest, FieldsAreInRangeAndMonthNamesAreEnglish) {
    platform::LocalTime now = platform::NowLocal();
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LT(now.millisecond, 1000);
    // A day has 24 * 60 * 60 * 1000 = 86400000 milliseconds, so the last valid value is one less.
    EXPECT_LT(now.MillisecondsSinceMidnight(), 86400000);
    EXPECT_STREQ(platform::MonthName(1), "January");
    EXPECT_STREQ(platform::MonthName(12), "December");
    // Months count from 1, and a number past 12 gives an empty string, not a null pointer.
    EXPECT_STREQ(platform::MonthName(13), "");
}

TEST(DynamicLibraryTest, OwnImageNameAndFailedLoads) {
    // Code of this test program lies in the program's own image.
    std::string self =
        platform::LibraryFileNameOf(reinterpret_cast<const void*>(&platform::NowLocal));
    // This is the file name of the test executable; renaming that target means changing it here.
    EXPECT_EQ(fs::path(self).filename(), "warblex_platform_tests");
    EXPECT_TRUE(fs::path(self).is_absolute());
    platform::DynamicLibrary library;
    EXPECT_FALSE(library.Load("/nonexistent/lib.iom"));
    EXPECT_FALSE(library.IsLoaded());
    // Asking for a symbol after a failed load answers null.
    EXPECT_EQ(library.FindSymbol("GetTheDriver"), nullptr);
}

}  // namespace
