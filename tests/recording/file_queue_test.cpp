#include "recording/file_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "birds/bird.h"
#include "platform/critical_section.h"
#include "platform/file.h"
#include "platform/thread.h"
#include "recording/audio_format.h"
#include "recording/peak_recorder.h"
#include "tests/platform/allocation_count.h"
#include "tests/recording/bird_fixture.h"
#include "tests/recording/recorder_fixture.h"
#include "tests/recording/test_folder.h"

namespace warblex::test {
namespace {

// Every recording a bird's observer heard of, as "ending first-sample samples path", the path
// relative to the bird's folders ("temp/", "done/").
class ToldRecordings : public RecordingObserver {
  public:
    explicit ToldRecordings(const TestBird& b) : bird_(b) {}
    void OnRecordingEnded(const Bird& bird, const RecordingOutcome& outcome) override {
        EXPECT_EQ(&bird, &bird_.bird);
        const char* ending = outcome.ending == RecordingOutcome::Ending::Kept         ? "kept"
                             : outcome.ending == RecordingOutcome::Ending::LeftInTemp ? "left"
                                                                                      : "deleted";
        std::string path(outcome.path);
        for (const auto& [folder, name] :
             {std::pair{&bird_.tempFolder, "temp"}, std::pair{&bird_.completedFolder, "done"}}) {
            if (path.rfind(*folder + "/", 0) == 0)
                path = name + path.substr(folder->size());
        }
        platform::CriticalSectionLock hold(lock_);
        told_.push_back(std::string(ending) + " " + std::to_string(outcome.firstSample) + " " +
                        std::to_string(outcome.samples) + " " + path);
    }
    std::vector<std::string> Told() const {
        platform::CriticalSectionLock hold(lock_);
        return told_;
    }

  private:
    const TestBird& bird_;
    mutable platform::CriticalSection lock_;
    std::vector<std::string> told_;
};

// What one run left behind: every file (folder-relative name to contents), the totals, the
// codes, what the bird's observer heard.
struct Outcome {
    std::map<std::string, std::string> files;
    uint32_t kept = 0, discarded = 0, leftInTemp = 0, writeFailures = 0, lost = 0;
    uint64_t bytesKept = 0;
    std::vector<int> codes;
    std::vector<std::string> told;
    bool operator==(const Outcome&) const = default;
};

// Four recordings under one name (the clock is fixed): the first is kept, the second is kept
// as "_2" (its name is taken), the third (too few peaks) is deleted and the one open at the
// stop is kept as "_3".
Outcome RunPeakSession(bool inBackground, int32_t mode = BirdMode::Active) {
    TestFolder folder;
    TestBird b(folder, "lark", mode);
    ToldRecordings observer(b);
    b.bird.SetRecordingObserver(&observer);
    BirdSettings& settings = b.bird.Settings();
    settings.SetLongValue(LongValueId::PreBufferSamples, 300);
    settings.SetLongValue(LongValueId::PeakRecordDuration, 0);
    settings.SetLongValue(LongValueId::PeakComparator, 3);
    settings.SetLongValue(LongValueId::PeakThreshold, 1000);
    settings.SetLongValue(LongValueId::RecordingCutOff, 60000);
    PeakRecorder recorder;
    recorder.SetClock(&FixedClock);
    recorder.AttachBird(&b.bird);
    recorder.WriteFilesInBackground(inBackground);
    recorder.Start();
    const std::vector<std::vector<int16_t>> blocks = {
        Block(500, 7, 2), Block(700, 9, 1), Block(400, 3),  // kept: 3 peaks
        Block(600, 5, 4), Block(200, 1),                    // kept, same name
        Block(300, 2, 1), Block(100, 4),                    // deleted: 1 peak
        Block(900, 6, 5), Block(800, 8, 1),                 // open at the stop: kept
    };
    for (const auto& block : blocks)
        Feed(recorder, block);
    recorder.Stop();

    Outcome outcome;
    for (const std::string& name : b.TempFiles())
        outcome.files["temp/" + name] = ReadWholeFile(b.tempFolder + "/" + name);
    for (const std::string& name : b.CompletedFiles())
        outcome.files["done/" + name] = ReadWholeFile(b.completedFolder + "/" + name);
    const BirdStatistics& totals = b.bird.Statistics();
    outcome.kept = totals.filesKept.load();
    outcome.discarded = totals.filesDiscarded.load();
    outcome.leftInTemp = totals.filesLeftInTemp.load();
    outcome.writeFailures = totals.writeFailures.load();
    outcome.lost = totals.blocksLost.load();
    outcome.bytesKept = totals.bytesKept.load();
    outcome.codes = b.control.Codes();
    outcome.told = observer.Told();
    b.bird.SetRecordingObserver(nullptr);
    return outcome;
}

TEST(FileQueueTest, WritingInTheBackgroundLeavesWhatWritingInlineLeaves) {
    const Outcome inline_ = RunPeakSession(false);
    const Outcome background = RunPeakSession(true);
    EXPECT_EQ(inline_.files.size(), 3u);
    EXPECT_EQ(inline_.kept, 3u);
    EXPECT_EQ(inline_.discarded, 1u);
    EXPECT_EQ(inline_.writeFailures, 0u);
    EXPECT_EQ(inline_.codes.size(), 8u);
    EXPECT_TRUE(background == inline_);
    EXPECT_EQ(background.files, inline_.files);
    EXPECT_EQ(background.codes, inline_.codes);
    EXPECT_EQ(background.told, inline_.told);
}

// Where each recording begins in the audio heard and how long it is: the pre-buffer of 300
// reaches back before the first sample for the first one; the samples come from the blocks
// of RunPeakSession. A bird that writes nothing is told the same, without paths.
TEST(FileQueueTest, TheObserverHearsWhereEachRecordingBeganAndHowItEnded) {
    const std::vector<std::string> written = {
        "kept -300 1500 done/lark_December_07_2026_43201250.wav",
        "kept 1300 900 done/lark_December_07_2026_43201250_2.wav",
        "deleted 2100 600 temp/lark_December_07_2026_43201250_3.wav",
        "kept 2500 2000 done/lark_December_07_2026_43201250_3.wav",
    };
    const std::vector<std::string> counted = {"kept -300 1500 ", "kept 1300 900 ",
                                              "deleted 2100 600 ", "kept 2500 2000 "};
    EXPECT_EQ(RunPeakSession(false).told, written);
    EXPECT_EQ(RunPeakSession(true).told, written);
    EXPECT_EQ(RunPeakSession(true, BirdMode::Active | BirdMode::MonitorOnly).told, counted);
}

// Holds every write of files under `heldFolder` while `holding` is set.
std::string heldFolder;
std::atomic<bool> holding{false};
void HoldWrites(const std::string& path) {
    while (holding.load() && path.rfind(heldFolder, 0) == 0)
        platform::SleepMs(1);
}

TEST(FileQueueTest, AFullQueueLosesBlocksWithoutWaitingAndKeepsWhatItQueued) {
    TestFolder folder;
    TestBird b(folder, "wren");
    FileQueue queue;
    ASSERT_TRUE(queue.Start(FileDestination{&b.bird, b.tempFolder}, 0));
    heldFolder = b.tempFolder;
    holding.store(true);
    platform::SetFileWriteHookForTesting(&HoldWrites);

    // The writer thread is held at the header: blocks pile up until the queue refuses them.
    QueuedFileWriter writer(queue);
    writer.Begin("held", &b.bird.Statistics());
    std::vector<int16_t> written;
    int16_t next = 0;
    size_t refused = 0;
    for (int i = 0; refused < 3; ++i) {
        std::vector<int16_t> block(kLargestBlockSamples);
        for (int16_t& sample : block)
            sample = next++;
        writer.Process(block);
        if (writer.blocksLost() > refused)
            ++refused;
        else
            written.insert(written.end(), block.begin(), block.end());
        ASSERT_LT(i, 1000);
    }
    // Everything up to the queued seconds, but for the part of the first refused block that fit.
    EXPECT_GE(written.size() + kLargestBlockSamples,
              size_t{FileQueue::kQueuedSeconds} * kSampleRate);
    holding.store(false);
    writer.End(RecordingFinish{FileEnding::Keep});
    queue.Stop();
    platform::SetFileWriteHookForTesting(nullptr);

    EXPECT_EQ(b.bird.Statistics().blocksLost.load(), 3u);
    EXPECT_EQ(b.bird.Statistics().filesKept.load(), 1u);
    const std::string file = ReadWholeFile(b.completedFolder + "/wren_held.wav");
    ASSERT_EQ(file.size(), 44 + written.size() * 2);
    EXPECT_EQ(file.compare(
                  44, std::string::npos,
                  std::string(reinterpret_cast<const char*>(written.data()), written.size() * 2)),
              0);
}

TEST(FileQueueTest, RecordingsWrittenInTheBackgroundAllocateNothingOnTheAudioThread) {
    TestFolder folder;
    TestBird b(folder, "pipit");
    BirdSettings& settings = b.bird.Settings();
    settings.SetLongValue(LongValueId::PreBufferSamples, 300);
    settings.SetLongValue(LongValueId::PeakRecordDuration, 0);
    settings.SetLongValue(LongValueId::PeakComparator, 1);
    settings.SetLongValue(LongValueId::PeakThreshold, 1000);
    PeakRecorder recorder;
    recorder.AttachBird(&b.bird);
    recorder.WriteFilesInBackground(true);
    recorder.Start();
    const std::vector<int16_t> loud = Block(441, 7, 3);
    const std::vector<int16_t> quiet = Block(441, 7);
    // The first recording warms up what a thread sets up once (its queue of messages).
    recorder.Process(loud);
    recorder.Process(quiet);
    const size_t before = platform_test::AllocationsOnThisThread();
    for (int i = 0; i < 5; ++i) {
        recorder.Process(loud);   // starts a recording: names, opens, posts
        recorder.Process(loud);   // continues it
        recorder.Process(quiet);  // ends it: keeps and posts
    }
    EXPECT_EQ(platform_test::AllocationsOnThisThread() - before, 0u);
    recorder.Stop();
    EXPECT_EQ(b.CompletedFiles().size(), 6u);
}

}  // namespace
}  // namespace warblex::test
