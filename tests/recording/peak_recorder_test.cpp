/*
 * Runs a PeakRecorder on made-up sample blocks and checks what it posts, what it leaves on disk
 * and what its status reports. The fixture builds a temporary folder, a bird and a recorder for
 * given settings; a test then feeds blocks, often with a quiet one at the end to close the
 * recording so that its file can be read. In the posted codes 2 marks a start, 3 an end and 5 the
 * peak counter. The clock is fixed, so file names are known in advance, and at 44100 samples per
 * second a block of 441 lasts 10 ms.
 */
#include <gtest/gtest.h>

#include <vector>

#include "recording/peak_recorder.h"
#include "tests/recording/bird_fixture.h"
#include "tests/recording/recorder_fixture.h"
#include "tests/recording/wav_reader.h"

namespace warblex {
namespace {

using test::Block;
using test::TestBird;

void Feed(Recorder& recorder, std::vector<int16_t> block) {
    recorder.Process(block);
}

// With the defaults one peak at 30000 is enough to start and keep a recording, the first block
// without peaks ends it, and the 60 s cut-off stays out of reach of the short runs here.
struct PeakSettings {
    int32_t threshold = 30000;
    int32_t holdMs = 0;
    int32_t comparator = 1;
    int32_t cutOffMs = 60000;
    int32_t counterTrigger = 0;
    int32_t preBufferSamples = 0;
};

class PeakRecorderTest : public ::testing::Test {
  protected:
    // Can be called repeatedly within a test; each call drops the previous recorder, bird and
    // folder and starts with empty ones.
    void SetUpRecorder(const PeakSettings& s, int32_t mode = BirdMode::Active) {
        TearDownRecorder();
        folderHolder = std::make_unique<test::TestFolder>();
        bird = std::make_unique<TestBird>(folder(), "A", mode);
        BirdSettings& settings = bird->bird.Settings();
        settings.SetLongValue(LongValueId::PeakThreshold, s.threshold);
        settings.SetLongValue(LongValueId::PeakRecordDuration, s.holdMs);
        settings.SetLongValue(LongValueId::PeakComparator, s.comparator);
        settings.SetLongValue(LongValueId::RecordingCutOff, s.cutOffMs);
        settings.SetLongValue(LongValueId::PeakCounterTrigger, s.counterTrigger);
        settings.SetLongValue(LongValueId::PreBufferSamples, s.preBufferSamples);
        recorder = std::make_unique<PeakRecorder>();
        recorder->SetClock(&test::FixedClock);
        recorder->AttachBird(&bird->bird);
        settings.AttachListener(recorder.get());
        recorder->Start();
    }
    // Listeners leave the chain before they are destroyed.
    void TearDownRecorder() {
        // The first SetUpRecorder of a test arrives here with nothing built, hence the null check.
        // The recorder was given a pointer to the bird, and the bird was built on the temporary
        // folder, which fixes the order of the resets.
        if (bird != nullptr)
            bird->bird.Settings().DetachAllListeners();
        recorder.reset();
        bird.reset();
        folderHolder.reset();
    }
    void TearDown() override { TearDownRecorder(); }
    const test::TestFolder& folder() const { return *folderHolder; }
    // Names only the first recording of a test: with the fixed clock a second one wants the same
    // name and gets a number added.
    std::string CompletedFile() const {
        return bird->completedFolder + "/A_" + test::kFixedBaseName + ".wav";
    }

    std::unique_ptr<test::TestFolder> folderHolder;
    std::unique_ptr<TestBird> bird;
    std::unique_ptr<PeakRecorder> recorder;
};

TEST_F(PeakRecorderTest, FileStartsWithThePreBufferBeforeTheTriggeringBlock) {
    PeakSettings s;
    s.preBufferSamples = 1000;
    SetUpRecorder(s);
    const std::vector<int16_t> first = Block(441, 11);
    const std::vector<int16_t> second = Block(441, 22);
    const std::vector<int16_t> third = Block(441, 33, 1);
    Feed(*recorder, first);
    Feed(*recorder, second);
    Feed(*recorder, third);
    Feed(*recorder, Block(441));  // no new peaks: hold 0 ends the recording
    EXPECT_EQ(bird->control.Codes(), (std::vector<int>{2, 3}));
    test::WavContents wav = test::ReadWav(CompletedFile());
    ASSERT_TRUE(wav.opened);
    // The two blocks before the trigger leave 1000 - 2 × 441 = 118 samples of the window unfilled.
    // The triggering block is not in the window but is written after it, and the block that ends
    // the recording is left out: 1000 + 441 = 1441 samples.
    std::vector<int16_t> expected(118, 0);
    expected.insert(expected.end(), first.begin(), first.end());
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(wav.samples, expected);
    EXPECT_EQ(wav.dataSize, 1441u * 2);
    EXPECT_TRUE(bird->TempFiles().empty());
}

// One recording driven by a list of blocks; what is left on disk and posted afterwards.
struct BlockRun {
    size_t samples;
    size_t peaks;
    int16_t peakValue = 30000;
    // Total number of times the block is fed, not extra repeats.
    int repeat = 1;
};

struct PeakCase {
    const char* name;
    PeakSettings settings;
    std::vector<BlockRun> blocks;
    std::vector<int> codes;
    bool recordingAtEnd;
    int keptDataSamples;  // -1: nothing kept
};

TEST_F(PeakRecorderTest, StateMachine) {
    // No run here reaches this comparator, so only passing the cut-off can keep the file. 500
    // blocks of 10 ms make exactly 5000 ms; the 501st ends the recording, which is deleted. With
    // 30 ms blocks, 166 make 4980 ms and the recording goes on; 167 make 5010 ms, more than the
    // limit, so the 168th ends it and the file is kept.
    PeakSettings cutOff5000;
    cutOff5000.cutOffMs = 5000;
    cutOff5000.comparator = 1000000000;
    // The comparator is a minimum: 499 peaks are too few, 500 suffice.
    PeakSettings comparator500;
    comparator500.comparator = 500;
    // After the block with the peak, 100 quiet blocks fill the 1000 ms hold and are written; the
    // next quiet one ends the recording unwritten, leaving 1 + 100 blocks.
    PeakSettings hold1000;
    hold1000.holdMs = 1000;
    // 250 peaks over five blocks pass 100 and 200, which gives two 5s; the remaining 50 give none.
    // They also stay below the comparator of 1000, so the file is deleted.
    PeakSettings counter100;
    counter100.counterTrigger = 100;
    counter100.comparator = 1000;
    // The magnitude is what meets the threshold, so negative peaks count too; -32768 is the edge,
    // since its positive counterpart does not fit in int16_t.
    const PeakCase cases[] = {
        {"29999 stays idle", {}, {{441, 441, 29999}}, {}, false, -1},
        {"-30000 starts", {}, {{441, 1, -30000}}, {2}, true, -1},
        {"-32768 starts", {}, {{441, 1, -32768}}, {2}, true, -1},
        {"499 peaks deleted", comparator500, {{499, 499}, {441, 0}}, {2, 3}, false, -1},
        {"500 peaks kept", comparator500, {{500, 500}, {441, 0}}, {2, 3}, false, 500},
        {"hold: 102nd block not written",
         hold1000,
         {{441, 1}, {441, 0, 30000, 100}},
         {2},
         true,
         -1},
        {"hold: 102nd block stops",
         hold1000,
         {{441, 1}, {441, 0, 30000, 101}},
         {2, 3},
         false,
         441 * 101},
        {"cut-off reached exactly: deleted",
         cutOff5000,
         {{441, 441, 30000, 501}},
         {2, 3},
         false,
         -1},
        {"cut-off passed: kept", cutOff5000, {{1323, 1323, 30000, 168}}, {2, 3}, false, 1323 * 167},
        {"counter 100 over 250 peaks",
         counter100,
         {{441, 50, 30000, 5}, {441, 0}},
         {2, 5, 5, 3},
         false,
         -1},
        {"counter fires idle only within one block", counter100, {{441, 120}}, {2, 5}, true, -1},
    };
    for (const PeakCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpRecorder(c.settings);
        for (const BlockRun& run : c.blocks) {
            for (int i = 0; i < run.repeat; ++i)
                Feed(*recorder, Block(run.samples, 0, run.peaks, run.peakValue));
        }
        EXPECT_EQ(bird->control.Codes(), c.codes);
        EXPECT_EQ(recorder->IsRecording(), c.recordingAtEnd);
        // A recording that is still open has its file in the temp folder, so the completed folder
        // is empty then as well as after a deletion.
        if (c.keptDataSamples >= 0) {
            test::WavContents wav = test::ReadWav(CompletedFile());
            ASSERT_TRUE(wav.opened);
            EXPECT_EQ(wav.samples.size(), static_cast<size_t>(c.keptDataSamples));
            EXPECT_EQ(wav.dataSize, static_cast<uint32_t>(c.keptDataSamples) * 2);
        } else {
            EXPECT_TRUE(bird->CompletedFiles().empty());
        }
        if (!c.recordingAtEnd) {
            EXPECT_TRUE(bird->TempFiles().empty());
        }
        TearDownRecorder();
    }
}

TEST_F(PeakRecorderTest, StatusShowsTheLastSession) {
    PeakSettings s;
    s.comparator = 500;
    SetUpRecorder(s);
    Feed(*recorder, Block(500, 0, 500));
    Feed(*recorder, Block(441));
    // Both durations are cut to whole milliseconds, as 500 samples last 11.3 ms. The comparator of
    // 500 is just met, which sets the tolerance flag.
    PeakStatus status = recorder->Status();
    EXPECT_EQ(status.lastPeakCount, 500u);
    EXPECT_EQ(status.lastPeakMs, 11);      // 500 × 1000 / 44100
    EXPECT_EQ(status.lastDurationMs, 11);  // 1000 bytes
    EXPECT_EQ(status.lastInTolerance, 1);
    EXPECT_NE(recorder->StatusText(2).find("\r\n Last Session In Tolerence Level"),
              std::string::npos);
}

TEST_F(PeakRecorderTest, SettingsChangeAtOnce) {
    SetUpRecorder({});
    BirdSettings& settings = bird->bird.Settings();
    settings.SetLongValue(LongValueId::PeakThreshold, 100);
    Feed(*recorder, Block(441, 0, 1, 100));
    EXPECT_TRUE(recorder->IsRecording());
    settings.SetLongValue(LongValueId::Mute, 1);
    EXPECT_EQ(settings.GetLongValue(LongValueId::Mute), 1);
    std::vector<int16_t> loud = Block(441, 5000, 441, 5000);
    // The muted block counts as quiet, and with a hold of 0 that ends the recording opened above.
    recorder->Process(loud);
    EXPECT_EQ(loud, Block(441, 5000, 441, 5000));  // the shared block stays as delivered
    EXPECT_FALSE(recorder->IsRecording());         // a muted block holds no peaks
}

TEST(PeakRecorderMuteTest, AMuteSilencesOnlyItsOwnBirdOnASharedChannel) {
    // Both birds read the same block of one channel; the muted one comes first.
    test::RecorderRig rig;
    PeakRecorder& muted = rig.Add<PeakRecorder>("Muted", BirdMode::Active);
    PeakRecorder& heard = rig.Add<PeakRecorder>("Heard", BirdMode::Active);
    // Puts the samples of 5000 above both thresholds, so that only the mute can explain an idle
    // recorder.
    for (size_t i = 0; i < 2; ++i)
        rig.bird(i).bird.Settings().SetLongValue(LongValueId::PeakThreshold, 1000);
    rig.bird(0).bird.Settings().SetLongValue(LongValueId::Mute, 1);
    const std::vector<int16_t> loud = Block(441, 5000, 441, 5000);
    muted.Process(loud);
    heard.Process(loud);
    EXPECT_FALSE(muted.IsRecording());
    EXPECT_TRUE(heard.IsRecording());
    EXPECT_EQ(heard.Status().peakCount, 441u);
}

TEST_F(PeakRecorderTest, StopFinishesTheOpenRecordingByThePeakRule) {
    // A stop is no verdict on the song: what held enough peaks is kept, the rest deleted.
    struct Case {
        int32_t comparator;
        size_t kept;
    };
    // Ten peaks are fed: a comparator of 10 is just met, 11 is just missed.
    for (const Case& c : {Case{10, 1}, Case{11, 0}}) {
        PeakSettings s;
        s.comparator = c.comparator;
        SetUpRecorder(s);
        Feed(*recorder, Block(441, 0, 10));
        ASSERT_TRUE(recorder->IsRecording());
        // Shows that there was a file to move or delete; otherwise the empty temp folder below
        // would prove nothing.
        ASSERT_EQ(bird->TempFiles().size(), 1u);
        recorder->Stop();
        EXPECT_FALSE(recorder->IsRecording());
        EXPECT_TRUE(bird->TempFiles().empty()) << c.comparator;
        EXPECT_EQ(bird->CompletedFiles().size(), c.kept) << c.comparator;
        // The end is posted whether the file is kept or deleted.
        EXPECT_EQ(bird->control.Codes(), (std::vector<int>{2, 3})) << c.comparator;
    }
}

TEST_F(PeakRecorderTest, HeldBackNewRecordingsStartNothingAndLetTheOpenOneEndByItsRule) {
    // Steps: 'P' a block of 441 peaks, 'q' a quiet block, 'H' hold, 'R' release.
    struct Case {
        const char* steps;
        std::vector<int> codes;
        size_t keptFiles;
        int firstKeptSamples;
    };
    // In the last case the middle 'P' is lost to the hold, which leaves two recordings; the last
    // column gives the length of the first one only.
    const Case cases[] = {
        {"HPPq", {}, 0, 0},
        {"PHPPq", {2, 3}, 1, 441 * 3},  // the open recording takes its later peaks and is kept
        {"HPRPq", {2, 3}, 1, 441},      // released: the next peak records
        {"PqHPqRPq", {2, 3, 2, 3}, 2, 441},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        PeakSettings s;
        // One loud block has exactly 441 peaks, so a single one is enough to keep a recording.
        s.comparator = 441;
        SetUpRecorder(s);
        for (const char* step = c.steps; *step != '\0'; ++step) {
            if (*step == 'H' || *step == 'R')
                bird->bird.HoldNewRecordings(1u << 3, *step == 'H');
            else
                Feed(*recorder, *step == 'P' ? Block(441, 0, 441) : Block(441));
        }
        EXPECT_EQ(bird->control.Codes(), c.codes);
        EXPECT_FALSE(recorder->IsRecording());
        ASSERT_EQ(bird->CompletedFiles().size(), c.keptFiles);
        if (c.keptFiles > 0) {
            EXPECT_EQ(test::ReadWav(CompletedFile()).samples.size(),
                      static_cast<size_t>(c.firstKeptSamples));
        }
        TearDownRecorder();
    }
}

// Each reason is its own bit, so releasing 1 leaves 2 in force; a plain flag would already be open
// after the first release.
TEST(BirdHoldTest, EachReasonHoldsUntilItIsReleased) {
    Bird bird;
    EXPECT_FALSE(bird.NewRecordingsHeld());
    bird.HoldNewRecordings(1, true);
    bird.HoldNewRecordings(2, true);
    bird.HoldNewRecordings(1, false);
    EXPECT_TRUE(bird.NewRecordingsHeld());
    bird.HoldNewRecordings(2, false);
    EXPECT_FALSE(bird.NewRecordingsHeld());
}

// The session runs as usual, two blocks of 441 giving 20 ms and 882 peaks, but both folders are
// empty at the end.
TEST_F(PeakRecorderTest, MonitorOnlyRunsTheCountersButWritesNothing) {
    SetUpRecorder({}, BirdMode::Active | BirdMode::MonitorOnly);
    Feed(*recorder, Block(441, 0, 441));
    Feed(*recorder, Block(441, 0, 441));
    Feed(*recorder, Block(441));
    EXPECT_EQ(bird->control.Codes(), (std::vector<int>{2, 3}));
    EXPECT_EQ(recorder->Status().lastDurationMs, 20);
    EXPECT_EQ(recorder->Status().lastPeakCount, 882u);
    EXPECT_TRUE(bird->TempFiles().empty());
    EXPECT_TRUE(bird->CompletedFiles().empty());
}

TEST_F(PeakRecorderTest, BadBlocksAndSettings) {
    PeakSettings s;
    s.preBufferSamples = -5;
    SetUpRecorder(s);
    EXPECT_EQ(recorder->preBuffer().size(), 0);
    // WholeSamplesOf takes a length in bytes: 0, 1 and -2 hold no whole sample, so no peak reaches
    // the recorder although the memory holds 30000.
    int16_t one[1] = {30000};
    recorder->Process(WholeSamplesOf(one, 0));
    recorder->Process(WholeSamplesOf(one, 1));
    recorder->Process(WholeSamplesOf(one, -2));
    EXPECT_FALSE(recorder->IsRecording());
    int16_t odd[2] = {30000, 0};
    // A module block of one whole sample and a stray byte: the byte is no sample and would
    // shift every later sample of the file by one byte; the chain gets the whole sample.
    recorder->Process(WholeSamplesOf(odd, 3));
    EXPECT_TRUE(recorder->IsRecording());
    Feed(*recorder, Block(10));
    test::WavContents wav = test::ReadWav(CompletedFile());
    ASSERT_TRUE(wav.opened);
    EXPECT_EQ(wav.dataSize, 2u);
    // The index below needs at least one sample, so the test stops here without it.
    ASSERT_GE(wav.samples.size(), 1u);
    EXPECT_EQ(wav.samples[0], 30000);
}

TEST_F(PeakRecorderTest, UnusableFoldersRecordNothingAndExistingFilesAreNeverTouched) {
    struct Case {
        const char* name;
        bool tempIsMissing;
        bool completedExists;
    };
    const Case cases[] = {{"missing temp folder", true, false},
                          {"temp folder is a file", false, false},
                          {"completed file of that name exists", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpRecorder({});
        const std::string blocked = folder() / "blocked";
        test::WriteFile(blocked, "not a folder");
        const std::string temp = c.tempIsMissing     ? folder() / "missing"
                                 : c.completedExists ? bird->tempFolder
                                                     : blocked;
        bird->bird.Settings().SetStringValue(StringValueId::TempPath, temp);
        if (c.completedExists)
            test::WriteFile(CompletedFile(), "older");
        Feed(*recorder, Block(441, 0, 5));
        Feed(*recorder, Block(441));
        // Start and end are posted even where no file could be opened.
        EXPECT_EQ(bird->control.Codes(), (std::vector<int>{2, 3}));
        // The recorder must not create a missing folder on its own.
        EXPECT_FALSE(platform::DirectoryExists(folder() / "missing"));
        EXPECT_EQ(test::ReadWholeFile(blocked), "not a folder");
        if (c.completedExists) {
            // The older file stays as it is; the new recording is kept beside it.
            EXPECT_EQ(test::ReadWholeFile(CompletedFile()), "older");
            EXPECT_TRUE(bird->TempFiles().empty());
            // The 2 marks the second file of that name, and 441 samples make 882 bytes.
            EXPECT_EQ(test::ReadWav(NumberedPath(CompletedFile(), 2)).dataSize, 882u);
            platform::DeleteFile(CompletedFile());
        } else {
            EXPECT_TRUE(bird->CompletedFiles().empty());
        }
        TearDownRecorder();
    }
}

}  // namespace
}  // namespace warblex
