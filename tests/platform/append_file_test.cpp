/*
 * Checks that appended text lands in a file whole or leaves no trace, with many threads writing at
 * once and on a full disk. The tests work in a folder of their own under the temporary directory.
 * Two of them mount a small disk there, prepare their logs, fill the remaining space and then
 * append; they are skipped when the mount fails.
 */
#include "platform/append_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/guid.h"
#include "tests/fixtures/small_disk.h"

namespace {

namespace fs = std::filesystem;

class AppendFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("wbappend-" + std::to_string(::getpid()) + "-" +
                                             platform::GuidText(platform::NewGuid()));
        fs::create_directories(root_);
    }
    void TearDown() override {
        // The SmallDisk is destroyed before the folder that holds its mount point is deleted.
        disk_.reset();
        fs::remove_all(root_);
    }
    static std::string Contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A full tmpfs of 256 KiB under root_, or a skip.
    bool MountSmallDisk() {
        disk_ = std::make_unique<fixture::SmallDisk>(root_ / "disk", 256 * 1024);
        return disk_->Mounted();
    }
    // Fills the disk until a write fails.
    void Fill() {
        // Flushing after each block makes a full disk show up as a stream failure, which ends the
        // loop. 256 KiB is 64 blocks of 4096 bytes, so the limit of 1000 is far out of reach.
        std::ofstream filler(disk_->Folder() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 1000 && filler.write(block.data(), block.size()); ++i)
            filler.flush();
    }
    fs::path root_;
    std::unique_ptr<fixture::SmallDisk> disk_;
};

TEST_F(AppendFileTest, LinesAppendedFromManyThreadsNeverInterleave) {
    const fs::path log = root_ / "log.jsonl";
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            // The length jumps about, from 482 at i = 13 to 19 at i = 14, so the writes differ in
            // size from one to the next.
            for (int i = 0; i < kLines; ++i) {
                // Lines of many lengths, each made of its thread's letter alone.
                const std::string line(static_cast<size_t>(1 + (i * 37) % 500), char('a' + t));
                // A failure here leaves this thread's lambda alone; the lines it then lacks also
                // show in the final count.
                ASSERT_TRUE(platform::AppendWholeText(log.string(), line + "\n", 0));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::ifstream in(log);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        ASSERT_FALSE(line.empty());
        // A line mixed from two threads holds a second letter, which this search finds.
        EXPECT_EQ(line.find_first_not_of(line[0]), std::string::npos) << line;
    }
    EXPECT_EQ(lines, kThreads * kLines);
}

TEST_F(AppendFileTest, ALineTheFullDiskTakesOnlyInPartIsCutOffAgain) {
    // MountSmallDisk sets disk_ even when mounting fails, so the reason can be asked for.
    if (!MountSmallDisk())
        GTEST_SKIP() << disk_->Why();
    const fs::path log = disk_->Folder() / "log.jsonl";
    // The log's last page has 96 bytes free when the disk fills: a longer line fits only in
    // part.
    const std::string start(4000, 's');
    ASSERT_TRUE(platform::AppendWholeText(log.string(), start, 0));
    Fill();
    // Of these 301 bytes 96 would fit, so the append must remove what it wrote for the contents to
    // equal the start.
    EXPECT_FALSE(platform::AppendWholeText(log.string(), std::string(300, 'p') + "\n", 0));
    EXPECT_EQ(Contents(log), start);
    // A line that fits the page is appended whole.
    EXPECT_TRUE(platform::AppendWholeText(log.string(), "short\n", 0));
    EXPECT_EQ(Contents(log), start + "short\n");
}

TEST_F(AppendFileTest, RoomReservedBeforeTheDiskFillsTakesLaterLines) {
    if (!MountSmallDisk())
        GTEST_SKIP() << disk_->Why();
    const fs::path reserved = disk_->Folder() / "reserved.jsonl";
    const fs::path unreserved = disk_->Folder() / "unreserved.jsonl";
    ASSERT_TRUE(platform::ReserveAppendRoom(reserved.string(), 32 * 1024));
    ASSERT_TRUE(platform::ReserveAppendRoom(unreserved.string(), 0));
    // Reserving takes space on the disk without changing the file's length, so readers see no
    // padding.
    EXPECT_EQ(fs::file_size(reserved), 0u);
    Fill();
    const std::string line(200, 'r');
    std::string expected;
    // 100 lines of 201 bytes make 20100 bytes, within the 32768 reserved.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(platform::AppendWholeText(reserved.string(), line + "\n", 32 * 1024)) << i;
        expected += line + "\n";
    }
    EXPECT_EQ(Contents(reserved), expected);
    // Asking for the same room along with the append does not help once the disk is full; it had
    // to be taken before.
    EXPECT_FALSE(platform::AppendWholeText(unreserved.string(), line + "\n", 32 * 1024));
    EXPECT_EQ(fs::file_size(unreserved), 0u);
}

}  // namespace
