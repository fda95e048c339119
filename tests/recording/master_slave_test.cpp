/*
 * Checks recorders that follow another one: a slave starts and ends its recording when its master
 * does, and the master's peak rule decides whether both files are kept or deleted. Setup has a
 * fixed order: add the recorders, name each slave's master, then call FindMasters, and only then
 * feed audio. Slaves get their own blocks, so their files hold their own samples. Most tests feed
 * everything from one thread; the last one puts master and slave on separate threads, where the
 * master has to wait for the slave.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/event.h"
#include "platform/file.h"
#include "platform/thread.h"
#include "recording/peak_recorder.h"
#include "recording/slave_recorder.h"
#include "tests/recording/recorder_fixture.h"
#include "tests/recording/wav_reader.h"

namespace warblex {
namespace {

using test::Block;
using test::Feed;

constexpr int32_t kPeak = BirdMode::Active;
constexpr int32_t kSlave = BirdMode::Active | BirdMode::Slave;

// Only stores the master's identity in the slave's settings. The recorders are not linked until
// FindMasters runs, so call this first.
void Follow(test::TestBird& slave, const test::TestBird& master) {
    slave.bird.Settings().SetStringValue(StringValueId::MasterIdentity, master.bird.Identity());
}

TEST(MasterSlaveTest, SameThreadSlaveSharesTheBaseNameAndItsOwnPreBuffer) {
    test::RecorderRig rig;
    auto& master = rig.Add<PeakRecorder>("A", kPeak);
    auto& slave = rig.Add<SlaveRecorder>("B", kSlave, 100);
    Follow(rig.bird(1), rig.bird(0));
    rig.FindMasters();
    EXPECT_EQ(slave.masterText(), "A");
    ASSERT_EQ(master.slaves().size(), 1u);

    Feed(master, Block(441));
    // The slave's pre-buffer holds 100 samples, so only the last 100 of these fives reach its
    // file.
    Feed(slave, Block(441, 5));
    // The peaks start the master's recording and, within the same call, the slave's, before the
    // slave sees another block.
    Feed(master, Block(441, 0, 3));  // starts both files
    EXPECT_TRUE(slave.recording());
    Feed(slave, Block(441, 6));
    Feed(master, Block(441));  // hold 0: ends both, kept
    // The slave's recording already ended with the master's block above, so these eights must not
    // appear in its file.
    Feed(slave, Block(441, 8));
    EXPECT_FALSE(slave.recording());
    // 541 samples at 44100 per second are 12.27 ms, cut to 12.
    EXPECT_EQ(slave.lastDurationMs(), 12);  // (100 + 441) samples

    EXPECT_EQ(rig.bird(0).CompletedFiles(),
              (std::vector<std::string>{"A_December_07_2026_43201250.wav"}));
    EXPECT_EQ(rig.bird(1).CompletedFiles(),
              (std::vector<std::string>{"B_December_07_2026_43201250.wav"}));
    test::WavContents wav =
        test::ReadWav(rig.bird(1).completedFolder + "/" + rig.bird(1).CompletedFiles()[0]);
    ASSERT_TRUE(wav.opened);
    std::vector<int16_t> expected = Block(100, 5);
    const std::vector<int16_t> during = Block(441, 6);
    expected.insert(expected.end(), during.begin(), during.end());
    EXPECT_EQ(wav.samples, expected);
    EXPECT_EQ(rig.bird(0).control.Codes(), (std::vector<int>{2, 3}));
    EXPECT_EQ(rig.bird(1).control.Codes(), (std::vector<int>{2, 3}));
    EXPECT_EQ(slave.StatusText(1),
              " SlaveState: Idle\r\n Master : A\r\n Duration:(0 ms) Last Duration:(12 ms)\r\n");
}

TEST(MasterSlaveTest, StopFinishesTheRecordingByItsRuleForTheMasterAndEverySlave) {
    struct Case {
        const char* name;
        int32_t comparator;
        bool slaveStopsFirst;  // the slaves' chains may stop before the master's
        size_t kept;
    };
    // The block fed below holds one peak: a comparator of 1 is met and the files are kept, one of
    // 1000 is not and they are deleted.
    const Case cases[] = {
        {"enough peaks", 1, false, 1},
        {"too few peaks", 1000, false, 0},
        {"enough peaks, slaves stop first", 1, true, 1},
        {"too few peaks, slaves stop first", 1000, true, 0},
    };
    for (const Case& c : cases) {
        test::RecorderRig rig;
        auto& master = rig.Add<PeakRecorder>("A", kPeak);
        auto& b = rig.Add<SlaveRecorder>("B", kSlave);
        auto& cSlave = rig.Add<SlaveRecorder>("C", kSlave);
        Follow(rig.bird(1), rig.bird(0));
        Follow(rig.bird(2), rig.bird(0));
        rig.FindMasters();
        rig.bird(0).bird.Settings().SetLongValue(LongValueId::PeakComparator, c.comparator);
        // No quiet block follows, so the recording is still open when the recorders stop.
        Feed(master, Block(441, 0, 1));
        // A slave that stops before its master must still get the master's verdict, so both orders
        // expect the same files.
        if (c.slaveStopsFirst) {
            b.Stop();
            cSlave.Stop();
            master.Stop();
        } else {
            master.Stop();
            b.Stop();
            cSlave.Stop();
        }
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(rig.bird(i).TempFiles().empty()) << c.name << " " << i;
            EXPECT_EQ(rig.bird(i).CompletedFiles().size(), c.kept) << c.name << " " << i;
            const std::vector<int> codes = rig.bird(i).control.Codes();
            // At least two codes are needed before indexing. Only the first two are checked, so a
            // stop may send more.
            ASSERT_GE(codes.size(), 2u) << c.name << " " << i;
            EXPECT_EQ(codes[0], 2) << c.name << " " << i;
            EXPECT_EQ(codes[1], 3) << c.name << " " << i;
        }
    }
}

TEST(MasterSlaveTest, MastersThatFollowEachOtherAreRefused) {
    // Two birds that follow each other, and a ring of three: every recorder still records and
    // stops, but no recorder takes a master that follows it.
    for (size_t ring : {2u, 3u}) {
        test::RecorderRig rig;
        std::vector<SlaveRecorder*> slaves;
        for (size_t i = 0; i < ring; ++i)
            slaves.push_back(&rig.Add<SlaveRecorder>("S" + std::to_string(i), kSlave));
        // Each bird follows the next and the last follows the first: with three, 0 follows 1, 1
        // follows 2 and 2 follows 0.
        for (size_t i = 0; i < ring; ++i)
            Follow(rig.bird(i), rig.bird((i + 1) % ring));
        rig.FindMasters();
        size_t refused = 0;
        for (SlaveRecorder* slave : slaves) {
            // Exactly one recorder must end up without a master. One refusal is enough to open the
            // ring into a chain, and more would cut links that do no harm.
            refused += slave->master() == nullptr ? 1 : 0;
            // Follows is asked about the recorder itself: true would mean that the chain of
            // masters leads back to where it began.
            EXPECT_FALSE(slave->Follows(slave)) << ring;
        }
        EXPECT_EQ(refused, 1u) << ring;
        // Each stop posts along the chain of slaves; round a ring it would never end.
        for (SlaveRecorder* slave : slaves)
            slave->Stop();
    }
}

TEST(MasterSlaveTest, ASlaveWithoutFoldersWritesNothingAnywhere) {
    // A monitor-only slave with no folders of its own follows a recording master: the master's
    // file is kept, the slave's recording is only counted.
    test::RecorderRig rig;
    auto& master = rig.Add<PeakRecorder>("A", kPeak);
    auto& slave = rig.Add<SlaveRecorder>("S", kSlave | BirdMode::MonitorOnly);
    rig.bird(1).bird.Settings().SetStringValue(StringValueId::TempPath, "");
    rig.bird(1).bird.Settings().SetStringValue(StringValueId::CompletedPath, "");
    Follow(rig.bird(1), rig.bird(0));
    rig.FindMasters();
    Feed(master, Block(441, 0, 1));
    Feed(slave, Block(441, 1));
    Feed(master, Block(441));
    EXPECT_EQ(slave.lastDurationMs(), 10);
    EXPECT_EQ(rig.bird(0).CompletedFiles().size(), 1u);
    // This path has no folder in front of the file name, so it checks that nothing was written to
    // the root directory.
    EXPECT_FALSE(platform::FileExists(std::string("/S_") + test::kFixedBaseName + ".wav"));
}

TEST(MasterSlaveTest, MonitorOnlyMasterMakesItsSlavesWriteNothing) {
    test::RecorderRig rig;
    auto& master = rig.Add<PeakRecorder>("A", kPeak | BirdMode::MonitorOnly);
    // The slave is not monitor-only itself; its files are held back only because its master writes
    // none.
    auto& slave = rig.Add<SlaveRecorder>("B", kSlave);
    Follow(rig.bird(1), rig.bird(0));
    rig.FindMasters();
    Feed(master, Block(441, 0, 1));
    Feed(slave, Block(441, 1));
    EXPECT_EQ(slave.durationMs(), 10);  // counted all the same
    Feed(master, Block(441));
    EXPECT_EQ(slave.lastDurationMs(), 10);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(rig.bird(i).TempFiles().empty()) << i;
        EXPECT_TRUE(rig.bird(i).CompletedFiles().empty()) << i;
        // The start and stop codes are sent even though neither bird writes a file.
        EXPECT_EQ(rig.bird(i).control.Codes(), (std::vector<int>{2, 3})) << i;
    }
}

TEST(MasterSlaveTest, SlaveWithoutAMasterNeverRecords) {
    struct Case {
        const char* name;
        bool followsItself;
    };
    // An unknown identity and the slave's own must end alike: no master found.
    for (const Case& c : {Case{"names nobody", false}, Case{"names itself", true}}) {
        SCOPED_TRACE(c.name);
        test::RecorderRig rig;
        auto& master = rig.Add<PeakRecorder>("A", kPeak);
        auto& slave = rig.Add<SlaveRecorder>("B", kSlave);
        // This is the text before any lookup; after a failed lookup it changes to the longer one
        // below.
        EXPECT_EQ(slave.masterText(), "Invalid Master");
        rig.bird(1).bird.Settings().SetStringValue(
            StringValueId::MasterIdentity,
            c.followsItself ? rig.bird(1).bird.Identity() : "nobody");
        rig.FindMasters();
        EXPECT_EQ(slave.masterText(), "Invalid (Master could not be located)");
        EXPECT_TRUE(master.slaves().empty());
        // The master does record here, so the checks below show that its start and end pass the
        // slave by.
        Feed(master, Block(441, 0, 1));
        Feed(slave, Block(441, 1));
        Feed(master, Block(441));
        EXPECT_FALSE(slave.recording());
        EXPECT_TRUE(rig.bird(1).TempFiles().empty());
        EXPECT_TRUE(rig.bird(1).CompletedFiles().empty());
        EXPECT_TRUE(rig.bird(1).control.Codes().empty());
    }
}

// The slave runs on its own thread with blocks of 300 samples, each filled with its block
// number, until told to stop; the master runs on another thread.
TEST(MasterSlaveTest, SlaveOnAnotherThreadEndsAtOneOfItsBlockBoundaries) {
    // Differs from the master's 441, so the two threads' block boundaries do not line up by
    // themselves.
    constexpr size_t kSlaveBlock = 300;
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept" : "deleted");
        test::RecorderRig rig;
        auto& master = rig.Add<PeakRecorder>("A", kPeak);
        auto& slave = rig.Add<SlaveRecorder>("B", kSlave);
        // The master's six loud blocks hold one peak each, far below 1000000, so that case ends in
        // deletion.
        rig.bird(0).bird.Settings().SetLongValue(LongValueId::PeakComparator, kept ? 1 : 1000000);
        Follow(rig.bird(1), rig.bird(0));
        rig.FindMasters();

        platform::Event slaveRunning;
        std::atomic<bool> stopSlave{false};
        platform::Thread slaveThread([&] {
            // Stopping below 30000 keeps the block number within int16_t, whose largest value is
            // 32767, so the numbers in the file never wrap.
            for (int16_t n = 1; !stopSlave.load() && n < 30000; ++n) {
                Feed(slave, Block(kSlaveBlock, n));
                slaveRunning.Set();
                // Paced, so that its 30000 blocks outlast the master's few even on a loaded
                // machine: the master must find it feeding when it parks it.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
        // The slave must have fed a block on its own thread before the master's first block builds
        // the wait set, or the master would not know to wait for it.
        ASSERT_TRUE(slaveRunning.Wait(10000));
        platform::Thread masterThread([&] {
            Feed(master, Block(441));  // builds the wait set
            Feed(master, Block(441, 0, 1));
            for (int i = 0; i < 5; ++i)
                Feed(master, Block(441, 0, 1));
            Feed(master, Block(441));  // ends the recording
        });
        ASSERT_TRUE(masterThread.WaitFinished(60000));
        // The slave is told to stop only after the master is done, because the master needs it to
        // keep feeding until the recording has ended.
        stopSlave.store(true);
        ASSERT_TRUE(slaveThread.WaitFinished(60000));

        // One slave runs on another thread, so the master waits for exactly one.
        EXPECT_EQ(master.waitCount(), 1);
        EXPECT_TRUE(rig.bird(1).TempFiles().empty());
        EXPECT_EQ(rig.bird(0).control.Codes(), (std::vector<int>{2, 3}));
        EXPECT_EQ(rig.bird(1).control.Codes(), (std::vector<int>{2, 3}));
        if (!kept) {
            EXPECT_TRUE(rig.bird(0).CompletedFiles().empty());
            EXPECT_TRUE(rig.bird(1).CompletedFiles().empty());
            // Both files were deleted, so there are no samples to check.
            continue;
        }
        ASSERT_EQ(rig.bird(1).CompletedFiles().size(), 1u);
        test::WavContents wav =
            test::ReadWav(rig.bird(1).completedFolder + "/" + rig.bird(1).CompletedFiles()[0]);
        ASSERT_TRUE(wav.opened);
        EXPECT_EQ(wav.dataSize, wav.samples.size() * 2);
        ASSERT_GE(wav.samples.size(), kSlaveBlock);  // it wrote at least the block it parked after
        // A remainder would mean that the recording was cut inside one of the slave's blocks.
        ASSERT_EQ(wav.samples.size() % kSlaveBlock, 0u);
        // Whole blocks, consecutive, each written once.
        for (size_t i = 0; i < wav.samples.size(); ++i) {
            // i - i % 300 is the first sample of the block that i lies in: 650 gives 600. Equal
            // values mean the block was written whole.
            ASSERT_EQ(wav.samples[i], wav.samples[i - i % kSlaveBlock]) << i;
            if (i >= kSlaveBlock && i % kSlaveBlock == 0) {
                // At the first sample of a block, the one before it belongs to the previous block.
                // A step of exactly 1 rules out a lost or repeated block.
                ASSERT_EQ(wav.samples[i], wav.samples[i - 1] + 1) << i;
            }
        }
    }
}

}  // namespace
}  // namespace warblex
