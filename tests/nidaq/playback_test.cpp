// Playback through the module's table: what lands in the output task's sink, triggers,
// cancel, rejected files and the sample file's lifetime.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "module_host.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "test_support.h"

namespace nidaqtest {
namespace {

// The player writes in chunks of this many samples, one second of sound each, which the length
// checks below rely on.
constexpr int kRate = 44100;
// An upper limit for a hang only: a wait ends as soon as the event is set.
constexpr uint32_t kGenerousMs = 30000;

// Counts the completion events of one stream.
struct Completions {
    // Atomic because completions can arrive on the module's thread while the test reads the
    // counts.
    std::atomic<int> count{0};
    std::atomic<int> otherCodes{0};
    platform::Event reached;
    int wanted = 1;

    static void IO_CALL OnEvent(void* userData, int32_t code) {
        auto* self = static_cast<Completions*>(userData);
        if (code != IoEventPlaybackDone) {
            self->otherCodes.fetch_add(1);
            return;
        }
        // fetch_add returns the count before this event, so 1 is added back. With wanted at 3, the
        // third event sees 2 + 1 and sets the event.
        if (self->count.fetch_add(1) + 1 >= self->wanted)
            self->reached.Set();
    }
};

// 7919 is odd, so no value repeats within 65536 samples, and a lost, doubled or moved sample shows
// up in a comparison. The series starts -32768, -24849, -16930 and wraps at index 9, where 71271
// becomes 5735 and the sample -27033.
std::vector<int16_t> Pattern(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<int16_t>(static_cast<int>((i * 7919) % 65536) - 32768);
    }
    return samples;
}

class PlaybackTest : public testing::Test {
  protected:
    // One output task writing into sink.wav, with the given clock.
    void UseSpeaker(const std::string& clock, const std::string& sink = "sink.wav") {
        // sink_ is the full path while the store gets the bare file name, so the tests count on
        // the runtime resolving it against the store's folder.
        sink_ = folder_.File(sink);
        UseTaskStore(folder_.File("store.toml"),
                     "[[device]]\nname = \"Dev1\"\n[[task]]\nname = \"wboutput_speaker\"\n"
                     "clock = \"" +
                         clock +
                         "\"\nchannels = [\"Dev1_ao0\"]\n"
                         "sink = { kind = \"wav\", path = \"" +
                         sink + "\" }\n");
        host_ = std::make_unique<ModuleHost>();
        ASSERT_TRUE(host_->Loaded());
        const IoDeviceInfo* device = host_->FindOutput("Dev1_wboutput_speaker");
        ASSERT_NE(device, nullptr);
        record_ = ModuleHost::NewRecord(IoDirectionOutput, *device, 0);
        ASSERT_EQ(host_->Open(*record_), IoOk);
        // Both are set before the player starts, so that no completion is missed.
        record_->userData = &done_;
        record_->eventCallback = Completions::OnEvent;
    }

    // Sets the file and starts the player.
    void StartWith(const std::string& path) {
        ASSERT_EQ(record_->SetFilePath(record_.get(), path.c_str()), IoOk);
        ASSERT_EQ(host_->Start(*record_), IoOk);
    }

    void StopAndClose() {
        EXPECT_EQ(host_->Stop(*record_), IoOk);
        host_->Close(*record_);
    }

    // Read it after StopAndClose, when the output task has finished with the file.
    std::vector<int16_t> Sink() const { return ReadWavSamples(sink_); }

    void TearDown() override { host_.reset(); }

    ScratchFolder folder_;
    std::unique_ptr<ModuleHost> host_;
    std::unique_ptr<IoStreamRecord> record_;
    Completions done_;
    std::string sink_;
};

TEST_F(PlaybackTest, PlayedFileLandsInTheSinkExactly) {
    for (size_t length : {size_t{1000}, size_t{kRate + 1}}) {  // one chunk, and a chunk and one
        SCOPED_TRACE(length);
        done_.count = 0;
        done_.reached.Reset();
        // Each pass has its own sink file, sink1000.wav and sink44101.wav, so the second result
        // cannot be mistaken for the first.
        UseSpeaker("fast", "sink" + std::to_string(length) + ".wav");
        const auto sound = Pattern(length);
        WriteWav16(folder_.File("sound.wav"), sound);
        StartWith(folder_.File("sound.wav"));
        // A second argument of 0 makes Trigger wait until the sound has been played; 1 makes it
        // return without waiting.
        EXPECT_EQ(record_->Trigger(record_.get(), 0), IoOk);
        ASSERT_TRUE(done_.reached.Wait(kGenerousMs));
        StopAndClose();
        EXPECT_EQ(done_.count.load(), 1);
        // The last chunk is not padded: 44101 samples give 44101 in the sink, not 88200.
        EXPECT_EQ(Sink(), sound);
        // Ends this module before the next pass points the store elsewhere. Assigning a new host
        // in UseSpeaker would construct it while the old one was still alive.
        host_.reset();
    }
}

TEST_F(PlaybackTest, CancelEndsAFiveSecondSoundAfterTheChunkBeingWritten) {
    UseSpeaker("realtime");
    WriteWav16(folder_.File("long.wav"), Pattern(5 * kRate));
    StartWith(folder_.File("long.wav"));
    ASSERT_EQ(record_->Trigger(record_.get(), 1), IoOk);
    // The sound is five chunks of one second, so Cancel normally arrives during the second one.
    platform::SleepMs(1500);
    EXPECT_EQ(record_->Cancel(record_.get()), IoOk);
    // A cancelled sound still reports its completion, and exactly once.
    ASSERT_TRUE(done_.reached.Wait(kGenerousMs));
    StopAndClose();
    EXPECT_EQ(done_.count.load(), 1);
    const size_t played = Sink().size();
    // The bounds leave room for a slow machine: 44100, 88200, 132300 and 176400 samples all pass,
    // while the full 220500 do not.
    EXPECT_GE(played, static_cast<size_t>(kRate));
    EXPECT_LT(played, static_cast<size_t>(5 * kRate));
    EXPECT_EQ(played % kRate, 0u) << "whole chunks only";
}

TEST_F(PlaybackTest, StopEndsASoundAfterTheChunkBeingWrittenAndPlaysNoQueuedTrigger) {
    UseSpeaker("realtime");
    WriteWav16(folder_.File("long.wav"), Pattern(5 * kRate));
    StartWith(folder_.File("long.wav"));
    ASSERT_EQ(record_->Trigger(record_.get(), 1), IoOk);
    platform::SleepMs(1500);
    ASSERT_EQ(record_->Trigger(record_.get(), 1), IoOk);  // would play the sound once more
    // Stop is called without waiting for a completion, so it has to end the sound and drop the
    // queued trigger by itself. Had both been played, the sink would hold 441000 samples.
    StopAndClose();
    const size_t played = Sink().size();
    EXPECT_GE(played, static_cast<size_t>(kRate));
    EXPECT_LT(played, static_cast<size_t>(5 * kRate));
    EXPECT_EQ(played % kRate, 0u) << "whole chunks only";
}

TEST_F(PlaybackTest, TriggerDuringASoundPlaysItOnceMore) {
    UseSpeaker("realtime");
    const auto sound = Pattern(kRate);
    WriteWav16(folder_.File("sound.wav"), sound);
    StartWith(folder_.File("sound.wav"));
    // The first, waiting trigger makes sure the sound is prepared before the timed ones.
    ASSERT_EQ(record_->Trigger(record_.get(), 0), IoOk);
    ASSERT_TRUE(done_.reached.Wait(kGenerousMs));
    // Changed while no sound is playing, because wanted is a plain int that the callback reads.
    // The first sound has already counted one, so two more completions are awaited.
    done_.wanted = 3;
    done_.reached.Reset();
    ASSERT_EQ(record_->Trigger(record_.get(), 1), IoOk);
    platform::SleepMs(300);
    // Both of these fall into the one-second sound begun 300 ms earlier and together cause a
    // single replay. With the waiting trigger that makes three plays, not four.
    ASSERT_EQ(record_->Trigger(record_.get(), 1), IoOk);
    ASSERT_EQ(record_->Trigger(record_.get(), 1), IoOk);
    ASSERT_TRUE(done_.reached.Wait(kGenerousMs));
    StopAndClose();
    EXPECT_EQ(done_.count.load(), 3);
    std::vector<int16_t> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), sound.begin(), sound.end());
    // Three plays follow each other without a gap or an overlap, 132300 samples in all.
    EXPECT_EQ(Sink(), expected);
}

TEST_F(PlaybackTest, SampleFileExistsOnlyWhileThePlayerRuns) {
    UseSpeaker("fast");
    WriteWav16(folder_.File("sound.wav"), Pattern(100));
    // Starting from zero shows that no earlier test in this process left a sample file open.
    EXPECT_EQ(OpenSampleFiles(), 0);
    StartWith(folder_.File("sound.wav"));
    ASSERT_EQ(record_->Trigger(record_.get(), 0), IoOk);  // returns once it was prepared and played
    EXPECT_EQ(OpenSampleFiles(), 1);
    EXPECT_EQ(host_->Stop(*record_), IoOk);
    // Stop alone must release the sample file, as the stream is closed only afterwards.
    EXPECT_EQ(OpenSampleFiles(), 0);
    host_->Close(*record_);
}

TEST_F(PlaybackTest, UnplayableFilesEndThePlayerQuietly) {
    UseSpeaker("fast");
    WriteBytes(folder_.File("float.wav"),
               MakeWav(Pcm16Bytes(Pattern(100)), nidaqtest::WithFormatTag(3)));
    // This one has a complete header and no samples, while zero.wav has no bytes at all.
    WriteBytes(folder_.File("empty.wav"), MakeWav({}));
    WriteBytes(folder_.File("zero.wav"), {});
    std::filesystem::create_directories(folder_.File("folder.wav"));
    // Fills the path up to 512 characters, the longest that SetFilePath accepts, so the failure
    // comes from opening the file and not from setting the path.
    std::string longPath = folder_.Path();
    longPath += std::string(512 - longPath.size(), 'a');
    for (const std::string& path :
         {folder_.File("float.wav"), folder_.File("empty.wav"), folder_.File("zero.wav"),
          folder_.File("folder.wav"), folder_.File("missing.wav"), longPath}) {
        SCOPED_TRACE(path);
        // The same record is started again for each file, so a player that ended early must still
        // allow Stop and a new Start.
        StartWith(path);
        // Neither kind of trigger waits for a player that has nothing to play.
        EXPECT_EQ(record_->Trigger(record_.get(), 0), IoOk);
        EXPECT_EQ(record_->Trigger(record_.get(), 1), IoOk);
        EXPECT_EQ(host_->Stop(*record_), IoOk);
        // The triggers report IoOk although no sound was played, and no completion event is sent
        // for them.
        EXPECT_EQ(done_.count.load(), 0);
        EXPECT_EQ(OpenSampleFiles(), 0);
    }
    host_->Close(*record_);
    EXPECT_TRUE(Sink().empty());
}

TEST_F(PlaybackTest, FilePathAndSettings) {
    UseSpeaker("fast");
    char path[IoFilePathBufferSize];
    ASSERT_EQ(record_->GetFilePath(record_.get(), path), IoOk);
    EXPECT_STREQ(path, "");
    const std::string accepted(512, 'p');
    EXPECT_EQ(record_->SetFilePath(record_.get(), accepted.c_str()), IoOk);
    // The limit lies between 512 and 513 characters, not counting the terminator.
    EXPECT_EQ(record_->SetFilePath(record_.get(), std::string(513, 'q').c_str()), IoTooLong);
    ASSERT_EQ(record_->GetFilePath(record_.get(), path), IoOk);
    EXPECT_EQ(path, accepted) << "the previous path stays";

    IoStreamSettings settings{};
    settings.pan = IoPanLeft;
    settings.volume = -2000;
    // Both fields are marked as valid, yet only the volume is taken over: the pan still reads as
    // centre afterwards.
    settings.validMask = IoSettingVolume | IoSettingPan;
    ASSERT_EQ(record_->SetSettings(record_.get(), &settings), IoOk);
    IoStreamSettings reported{};
    ASSERT_EQ(record_->GetSettings(record_.get(), &reported), IoOk);
    EXPECT_EQ(reported.volume, -2000);
    EXPECT_EQ(reported.pan, IoPanCentre);
    EXPECT_EQ(reported.sampleRate, 44100);
    EXPECT_EQ(reported.validMask, 0x0b);

    EXPECT_EQ(record_->ReservedOp1(record_.get()), IoNotSupported);
    EXPECT_EQ(record_->ReservedOp2(record_.get()), IoNotSupported);
    // Never started: the trigger completes at once, on this thread.
    EXPECT_EQ(record_->Trigger(record_.get(), 0), IoOk);
    // No player runs, so the completion has already been counted when Trigger returns and no wait
    // is needed.
    EXPECT_EQ(done_.count.load(), 1);
    host_->Close(*record_);
}

TEST_F(PlaybackTest, NewPathOnARunningPlayerPreparesTheNewFile) {
    UseSpeaker("fast");
    const auto first = Pattern(300);
    const auto second = Pattern(500);
    WriteWav16(folder_.File("first.wav"), first);
    // Written backwards because Pattern(500) begins with the same 300 samples as Pattern(300).
    // Reversed, it differs from the first file at once, so playing the wrong one cannot go
    // unnoticed.
    WriteWav16(folder_.File("second.wav"), std::vector<int16_t>(second.rbegin(), second.rend()));
    StartWith(folder_.File("first.wav"));
    // A refused path must not disturb the running player, which takes the next valid path as
    // usual.
    EXPECT_EQ(record_->SetFilePath(record_.get(), std::string(513, 'q').c_str()), IoTooLong);
    ASSERT_EQ(record_->SetFilePath(record_.get(), folder_.File("second.wav").c_str()), IoOk);
    done_.wanted = 1;
    ASSERT_EQ(record_->Trigger(record_.get(), 0), IoOk);
    ASSERT_TRUE(done_.reached.Wait(kGenerousMs));
    StopAndClose();
    // The first file was prepared but never triggered, so none of its samples may appear.
    EXPECT_EQ(Sink(), std::vector<int16_t>(second.rbegin(), second.rend()));
}

}  // namespace
}  // namespace nidaqtest
