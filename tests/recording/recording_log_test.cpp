// The recording log: one line per finished recording, in the folder where its file lies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "recording/direct_recorder.h"
#include "recording/peak_recorder.h"
#include "recording/recording_log.h"
#include "recording/slave_recorder.h"
#include "tests/recording/recorder_fixture.h"

namespace warblex {
namespace {

using test::Block;
using test::Feed;
using test::RecorderRig;

// A missing log file simply yields no lines, so an empty expectation covers both no log and an
// empty one.
std::vector<std::string> LogLines(const std::string& folder) {
    std::vector<std::string> lines;
    std::ifstream in(folder + "/" + kRecordingLogName);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The line of a recording of the fixed clock's moment, as the log must show it.
std::string Line(const std::string& bird, int durationMs, const std::string& peaks, int preBuffer,
                 bool kept, const std::string& end, const std::string& suffix = "") {
    // The whole line is compared as text, so the order of the fields and the spaces count. The
    // peaks are inserted unquoted, which lets a caller pass null for recordings without a peak
    // count, and the suffix goes between the base name and the extension.
    return "{\"bird\": \"" + bird + "\", \"file\": \"" + bird + "_" + test::kFixedBaseName +
           suffix + ".wav\", \"start\": \"2026-12-07T12:00:01.250+00:00\", \"duration_ms\": " +
           std::to_string(durationMs) + ", \"peak_count\": " + peaks +
           ", \"pre_buffer_samples\": " + std::to_string(preBuffer) +
           ", \"kept\": " + (kept ? "true" : "false") + ", \"end\": \"" + end + "\"}";
}

struct LogCase {
    const char* name;
    // Builds the birds in a fresh rig and feeds them; the rig has to outlive the reading of the
    // logs, because its folder goes with it.
    std::function<void(RecorderRig&)> run;
    std::vector<std::string> completedLog;  // of the first bird
    std::vector<std::string> tempLog;
    std::vector<std::string> secondCompletedLog;  // of a second bird, when there is one
};

TEST(RecordingLogTest, EveryEndingOfARecordingWritesItsLineWhereItsFileLies) {
    const LogCase cases[] = {
        {"hold expired, kept",
         [](RecorderRig& rig) {
             // The 441 samples of the pre-buffer are part of the length: 441 + 441 samples are 20
             // ms, and the log also names the pre-buffer separately.
             PeakRecorder& r = rig.Add<PeakRecorder>("A", BirdMode::Active, 441);
             Feed(r, Block(441, 0, 3));
             Feed(r, Block(441));
         },
         {Line("A", 20, "3", 441, true, "hold expired")},
         {},
         {}},
        {"too few peaks, discarded",
         [](RecorderRig& rig) {
             PeakRecorder& r = rig.Add<PeakRecorder>("A", BirdMode::Active);
             // Add sets the comparator to 1, so it has to be raised afterwards; three peaks then
             // miss the four needed.
             rig.bird(0).bird.SetLongValue(LongValueId::PeakComparator, 4);
             Feed(r, Block(441, 0, 3));
             Feed(r, Block(441));
         },
         // The length it had; its file is gone.
         {Line("A", 10, "3", 0, false, "hold expired")},
         {},
         {}},
        {"cut-off",
         [](RecorderRig& rig) {
             PeakRecorder& r = rig.Add<PeakRecorder>("A", BirdMode::Active);
             // Each block of 4410 samples lasts 100 ms. Ten of them fill the 1000 ms, the eleventh
             // ends the recording, and its peak brings the count to 11 although the length stays
             // at 1000.
             rig.bird(0).bird.SetLongValue(LongValueId::RecordingCutOff, 1000);
             for (int i = 0; i < 11; ++i)
                 Feed(r, Block(4410, 0, 1));
         },
         // The peaks of the block that ended it count, as for the decision; the block does not
         // go into the file.
         {Line("A", 1000, "11", 0, true, "cut-off")},
         {},
         {}},
        {"engine stop",
         [](RecorderRig& rig) {
             PeakRecorder& r = rig.Add<PeakRecorder>("A", BirdMode::Active);
             Feed(r, Block(441, 0, 5));
             // Ends the recording before a quiet block can; five peaks meet the comparator of 1,
             // so the file is kept.
             r.Stop();
         },
         {Line("A", 10, "5", 0, true, "engine stop")},
         {},
         {}},
        {"direct stop, with its slave",
         [](RecorderRig& rig) {
             DirectRecorder& r =
                 rig.Add<DirectRecorder>("A", BirdMode::Active | BirdMode::DirectRecording);
             SlaveRecorder& slave = rig.Add<SlaveRecorder>("B", BirdMode::Active | BirdMode::Slave);
             // The slave names its master by identity, which must be set before FindMasters looks
             // for it.
             rig.bird(1).bird.SetStringValue(StringValueId::MasterIdentity,
                                             rig.bird(0).bird.Identity());
             rig.FindMasters();
             // Fed before direct recording is switched on, so these 20 ms are missing from the
             // logged 100 ms.
             Feed(r, Block(882));
             Feed(slave, Block(882));
             rig.bird(0).bird.SetLongValue(LongValueId::DirectRecord, 1);
             Feed(r, Block(4410));
             Feed(slave, Block(4410));
             // Switching the master off ends the slave's recording too, and the slave's line
             // carries the same reason in its own bird's folder.
             rig.bird(0).bird.SetLongValue(LongValueId::DirectRecord, 0);
         },
         {Line("A", 100, "null", 0, true, "direct stop")},
         {},
         {Line("B", 100, "null", 0, true, "direct stop")}},
        {"kept, but the completed folder is gone",
         [](RecorderRig& rig) {
             PeakRecorder& r = rig.Add<PeakRecorder>("A", BirdMode::Active);
             // With no folder to move to, the file stays in the temp folder and its line goes
             // there too; kept is still true because the peaks sufficed.
             std::filesystem::remove_all(rig.bird(0).completedFolder);
             Feed(r, Block(441, 0, 1));
             Feed(r, Block(441));
         },
         {},
         {Line("A", 10, "1", 0, true, "hold expired")},
         {}},
        {"monitor only: nothing written, nothing logged",
         [](RecorderRig& rig) {
             PeakRecorder& r = rig.Add<PeakRecorder>("A", BirdMode::Active | BirdMode::MonitorOnly);
             Feed(r, Block(441, 0, 1));
             Feed(r, Block(441));
         },
         {},
         {},
         {}},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRig rig;
        c.run(rig);
        EXPECT_EQ(LogLines(rig.bird(0).completedFolder), c.completedLog);
        EXPECT_EQ(LogLines(rig.bird(0).tempFolder), c.tempLog);
        // Asking for a second bird is valid only in a case that added one.
        if (rig.birds.size() > 1) {
            EXPECT_EQ(LogLines(rig.bird(1).completedFolder), c.secondCompletedLog);
        }
    }
}

TEST(RecordingLogTest, HeldNewRecordingsStartNothingUntilReleasedAndTheOpenOneEndsByItsRule) {
    RecorderRig rig;
    PeakRecorder& r = rig.Add<PeakRecorder>("A", BirdMode::Active);
    DirectRecorder& direct =
        rig.Add<DirectRecorder>("D", BirdMode::Active | BirdMode::DirectRecording);
    Bird& bird = rig.bird(0).bird;
    Feed(r, Block(441, 0, 2));  // opens a recording
    bird.HoldNewRecordings(1, true);
    // A hold belongs to one bird, so the direct recorder's bird needs its own.
    rig.bird(1).bird.HoldNewRecordings(1, true);
    Feed(r, Block(441, 0, 2));  // the open one goes on
    Feed(r, Block(441));        // and ends by its rule, kept
    Feed(r, Block(441, 0, 7));  // held: nothing starts
    Feed(r, Block(441));
    rig.bird(1).bird.SetLongValue(LongValueId::DirectRecord, 1);  // refused
    Feed(direct, Block(441));
    EXPECT_FALSE(direct.recording());
    EXPECT_EQ(rig.bird(0).control.Codes(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(rig.bird(1).control.Codes().empty());
    // Two written blocks with two peaks each give 20 ms and 4 peaks; the seven peaks fed under the
    // hold leave no line.
    EXPECT_EQ(LogLines(rig.bird(0).completedFolder),
              (std::vector<std::string>{Line("A", 20, "4", 0, true, "hold expired")}));
    bird.HoldNewRecordings(1, false);
    Feed(r, Block(441, 0, 1));
    Feed(r, Block(441));
    // Counted rather than named, since the fixed clock gives both recordings the same base name.
    EXPECT_EQ(rig.bird(0).CompletedFiles().size(), 2u);
    EXPECT_EQ(LogLines(rig.bird(0).completedFolder).size(), 2u);
}

struct IsoCase {
    int offsetMinutes;
    const char* text;
};

TEST(RecordingLogTest, StartTimesCarryMillisecondsAndTheUtcOffset) {
    // The clock time stays as it is and only the offset changes. The sign applies to the whole
    // offset: -330 minutes is -(5 h 30 min), written -05:30.
    const IsoCase cases[] = {{0, "2026-12-07T12:00:01.250+00:00"},
                             {60, "2026-12-07T12:00:01.250+01:00"},
                             {-330, "2026-12-07T12:00:01.250-05:30"},
                             {345, "2026-12-07T12:00:01.250+05:45"}};
    for (const IsoCase& c : cases) {
        platform::LocalTime time = test::FixedClock();
        time.utcOffsetMinutes = c.offsetMinutes;
        EXPECT_EQ(IsoTimeText(time), c.text);
    }
}

struct NameCase {
    const char* fileName;
    bool parses;
    const char* bird;
    // Worked back from milliseconds since midnight: 43201250 is 12:00:01.250.
    int hour, minute, second, millisecond;
};

TEST(RecordingLogTest, ARecordingsNameGivesBackItsBirdAndStart) {
    // A bird's name may itself hold underscores and digits, as Robin_2 does, so the first
    // underscore need not end it. A further number after the milliseconds, as in 1234_2, is no
    // part of the time. Refused are an inexact month, a one-digit day, an extension in capitals
    // and 86400000, which is one past the last millisecond of a day.
    const NameCase cases[] = {
        {"A_December_07_2026_43201250.wav", true, "A", 12, 0, 1, 250},
        {"Robin_2_March_01_2025_0.wav", true, "Robin_2", 0, 0, 0, 0},
        {"Robin_March_01_2025_1234_2.wav", true, "Robin", 0, 0, 1, 234},
        {"a_b_July_31_2024_86399999_17.wav", true, "a_b", 23, 59, 59, 999},
        {"Robin_Marchy_01_2025_1234.wav", false, "", 0, 0, 0, 0},
        {"Robin_March_1_2025_1234.wav", false, "", 0, 0, 0, 0},
        {"Robin_March_01_2025_86400000.wav", false, "", 0, 0, 0, 0},
        {"Robin_March_01_2025_1234.WAV", false, "", 0, 0, 0, 0},
        {"notes.wav", false, "", 0, 0, 0, 0},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::optional<RecordingName> name = ParseRecordingFileName(c.fileName);
        ASSERT_EQ(name.has_value(), c.parses);
        // A refused name has no result to compare; the other columns of its row are only fillers.
        if (!name)
            continue;
        EXPECT_EQ(name->bird, c.bird);
        EXPECT_EQ(name->start.hour, c.hour);
        EXPECT_EQ(name->start.minute, c.minute);
        EXPECT_EQ(name->start.second, c.second);
        EXPECT_EQ(name->start.millisecond, c.millisecond);
    }
}

}  // namespace
}  // namespace warblex
