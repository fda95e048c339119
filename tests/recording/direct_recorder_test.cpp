/*
 * Drives a direct recorder through a setting on its bird: writing 1 starts a recording, and the
 * blocks fed until the next command become one WAV file. The tests then check what the bird's
 * folders hold and which codes its control received. Code 2 goes with a start and 3 with a stop. A
 * recording sits in the temp folder while it is open and in the completed folder once it is kept.
 */
#include <gtest/gtest.h>

#include "recording/direct_recorder.h"
#include "tests/recording/recorder_fixture.h"
#include "tests/recording/wav_reader.h"

namespace warblex {
namespace {

using test::Block;
using test::Feed;

void Command(test::TestBird& bird, int32_t value) {
    bird.bird.Settings().SetLongValue(LongValueId::DirectRecord, value);
}

TEST(DirectRecorderTest, StartAudioStopKeepsOneFile) {
    test::RecorderRig rig;
    auto& recorder =
        rig.Add<DirectRecorder>("D", BirdMode::Active | BirdMode::DirectRecording, 441);
    test::TestBird& bird = rig.bird(0);
    // The recorder is idle here, so this block only fills the 441-sample pre-buffer, which goes
    // into the file ahead of the live audio.
    Feed(recorder, Block(441, 7));
    Command(bird, 1);
    for (int i = 0; i < 200; ++i)
        Feed(recorder, Block(441, static_cast<int16_t>(i)));
    Command(bird, 0);
    Feed(recorder, Block(441, 9));  // after the stop: not recorded
    EXPECT_EQ(bird.control.Codes(), (std::vector<int>{2, 3}));
    ASSERT_EQ(bird.CompletedFiles(), (std::vector<std::string>{"D_December_07_2026_43201250.wav"}));
    test::WavContents wav = test::ReadWav(bird.completedFolder + "/" + bird.CompletedFiles()[0]);
    ASSERT_TRUE(wav.opened);
    // 441 pre-buffered samples and 200 blocks of 441, that is 88200, at two bytes each: 882 +
    // 176400 = 177282 bytes.
    EXPECT_EQ(wav.dataSize, 441u * 2 + 2u * 88200);
    EXPECT_EQ(wav.samples[0], 7);  // the pre-buffer comes first
    EXPECT_EQ(wav.samples[441], 0);
    EXPECT_EQ(wav.samples.back(), 199);
    // 88641 samples at 44100 per second come to 2010 ms, pre-buffer included. The current duration
    // keeps its value after the stop.
    EXPECT_EQ(recorder.StatusText(1),
              " Direct Record Mode: Idle\r\n Duration:(2010 ms) Last Duration:(2010 ms)\r\n");
    EXPECT_TRUE(bird.TempFiles().empty());
}

TEST(DirectRecorderTest, Commands) {
    struct Case {
        const char* name;
        std::vector<int32_t> commands;
        std::vector<int> codes;
        size_t completed;
        size_t temp;
    };
    // A second start keeps the first file without sending a 3 and opens another, which is still in
    // temp when checked. A stop while idle sends 3 but makes no file.
    const Case cases[] = {
        {"start twice", {1, 1}, {2, 2}, 1, 1},
        {"start, start, stop", {1, 1, 0}, {2, 2, 3}, 2, 0},
        {"stop when idle", {0}, {3}, 0, 0},
        {"any value but 1 stops", {1, 7}, {2, 3}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecorderRig rig;
        auto& recorder = rig.Add<DirectRecorder>("D", BirdMode::Active | BirdMode::DirectRecording);
        // Distinct names: the second recording starts one clock tick later.
        static int tick = 0;
        recorder.SetClock([] {
            platform::LocalTime time = test::FixedClock();
            time.millisecond = tick++ % 1000;
            return time;
        });
        for (int32_t command : c.commands) {
            Command(rig.bird(0), command);
            Feed(recorder, Block(441, 1));
        }
        EXPECT_EQ(rig.bird(0).control.Codes(), c.codes);
        EXPECT_EQ(rig.bird(0).CompletedFiles().size(), c.completed);
        EXPECT_EQ(rig.bird(0).TempFiles().size(), c.temp);
    }
}

TEST(DirectRecorderTest, MutedBirdWritesZeros) {
    test::RecorderRig rig;
    auto& recorder = rig.Add<DirectRecorder>("D", BirdMode::Active | BirdMode::DirectRecording);
    rig.bird(0).bird.Settings().SetLongValue(LongValueId::Mute, 1);
    Command(rig.bird(0), 1);
    for (int i = 0; i < 3; ++i)
        Feed(recorder, Block(441, 12345));
    Command(rig.bird(0), 0);
    test::WavContents wav =
        test::ReadWav(rig.bird(0).completedFolder + "/D_December_07_2026_43201250.wav");
    ASSERT_TRUE(wav.opened);
    // Muting silences the samples but does not drop them: three blocks of 441 give 1323 zeros.
    EXPECT_EQ(wav.samples, Block(3 * 441));
}

TEST(DirectRecorderTest, EngineStopKeepsTheOpenRecording) {
    test::RecorderRig rig;
    auto& recorder = rig.Add<DirectRecorder>("D", BirdMode::Active | BirdMode::DirectRecording);
    Command(rig.bird(0), 1);
    Feed(recorder, Block(441, 1));
    // No stop command is given: stopping the recorder itself must finish the file and send code 3.
    recorder.Stop();
    EXPECT_TRUE(rig.bird(0).TempFiles().empty());
    ASSERT_EQ(rig.bird(0).CompletedFiles().size(), 1u);
    EXPECT_EQ(
        test::ReadWav(rig.bird(0).completedFolder + "/" + rig.bird(0).CompletedFiles()[0]).samples,
        Block(441, 1));
    EXPECT_EQ(rig.bird(0).control.Codes(), (std::vector<int>{2, 3}));
}

}  // namespace
}  // namespace warblex
