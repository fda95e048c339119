/*
 * Opens streams on a fixture module and checks what comes back through callbacks, return codes and
 * the module's own counters. Load installs the module with a chosen config and finds it through
 * the catalogue; Input and Output then build a DeviceSelection from module_, so Load has to come
 * first. A Listener is attached before Start or Trigger, collects samples and events, and sets
 * platform events that the test thread waits on. FixtureProbe, given the path of the installed
 * module, supplies the module's side of the count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "fixture_config.h"
#include "iomodule/device_selection.h"
#include "iomodule/io_module_catalogue.h"
#include "iomodule/io_stream.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace {

using fixture::FixtureProbe;
using fixture::GoodDevice;
using fixture::GoodDeviceId;
using fixture::GoodModuleConfig;
using fixture::ModuleFolder;

// Only an upper limit: a wait ends as soon as its event is set, so just a failing run takes the
// full ten seconds.
constexpr uint32_t kGenerousWaitMs = 10000;

// Collects what a stream delivers, on the module's thread.
struct Listener {
    // Guards blocks, which the callback grows while the test may read it. The flags and counters
    // are atomics and need no lock; wanted is plain, so tests set it before Start.
    std::mutex mutex;
    std::vector<std::vector<int16_t>> blocks;
    size_t wanted = 1;
    platform::Event enough;
    // Counts sample callbacks that arrive once the test has set stopped. It means something only
    // if stopped is set after Stop or Release has returned.
    std::atomic<int> afterStop{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> events{0};
    std::atomic<int32_t> lastEvent{0};
    std::atomic<uint64_t> eventThread{0};
    platform::Event eventSeen;

    static void IO_CALL OnSamples(void* userData, const int16_t* samples, int32_t byteCount) {
        auto* self = static_cast<Listener*>(userData);
        if (self->stopped)
            self->afterStop++;
        std::lock_guard<std::mutex> hold(self->mutex);
        // byteCount is in bytes and a sample takes two, so 128 bytes make 64 samples. They are
        // copied, so the test can compare them after the callback has returned.
        self->blocks.emplace_back(samples, samples + byteCount / 2);
        if (self->blocks.size() >= self->wanted)
            self->enough.Set();
    }
    static void IO_CALL OnEvent(void* userData, int32_t code) {
        auto* self = static_cast<Listener*>(userData);
        // The code, thread and count are stored before eventSeen is set, so a test woken by the
        // event reads the values of this call.
        self->lastEvent = code;
        self->eventThread = platform::CurrentThreadId();
        self->events++;
        self->eventSeen.Set();
    }
    // The stream keeps a bare pointer to this listener. Tests declare the listener after the
    // stream, so it is destroyed first and the stream has to be stopped by then.
    void Attach(IoStream& stream) {
        stream.SetUserData(this);
        stream.SetSampleCallback(&OnSamples);
        stream.SetEventCallback(&OnEvent);
    }
};

class Streams : public ::testing::Test {
  protected:
    void Load(const GoodModuleConfig& config = {}) {
        path_ = folder_.InstallGood(config);
        catalogue_.LoadFrom(folder_.Base());
        ASSERT_EQ(1, catalogue_.ModuleCount());
        module_ = catalogue_.ModuleAt(0);
    }
    // With validate false the selection comes back unchecked, so a test can see how the open
    // itself treats it.
    DeviceSelection Input(GoodDevice kind, uint16_t channel, bool validate = true) {
        DeviceSelection selection;
        selection.SetModule(module_);
        selection.SetDevice(module_->FindInputDevice(GoodDeviceId(kind, 0)));
        selection.channel = channel;
        if (validate) {
            EXPECT_TRUE(selection.Validate(catalogue_));
        }
        return selection;
    }
    DeviceSelection Output() {
        DeviceSelection selection;
        selection.isOutput = 1;
        selection.SetModule(module_);
        selection.SetDevice(module_->FindOutputDevice(GoodDeviceId(GoodDevice::Player, 0)));
        EXPECT_TRUE(selection.Validate(catalogue_));
        return selection;
    }

    ModuleFolder folder_;
    std::string path_;
    IoModuleCatalogue catalogue_;
    // Taken from catalogue_ and not deleted here; null until Load has found exactly one module.
    IoModule* module_ = nullptr;
};

TEST_F(Streams, MonoInputDeliversTheRampUntilStopped) {
    GoodModuleConfig config;
    config.blockFrames = 64;
    Load(config);
    auto stream = module_->OpenInput(Input(GoodDevice::Mono, 0), 1971);
    ASSERT_NE(nullptr, stream);
    Listener listener;
    // Three blocks let the ramp be followed across two block borders.
    listener.wanted = 3;
    listener.Attach(*stream);
    ASSERT_EQ(IoOk, stream->Start());
    ASSERT_TRUE(listener.enough.Wait(kGenerousWaitMs));
    ASSERT_EQ(IoOk, stream->Stop());
    // Set only after Stop has returned: a block delivered while Stop is still running is allowed
    // and must not count as late. The sleep gives a stray callback time to show up.
    listener.stopped = true;
    platform::SleepMs(20);
    EXPECT_EQ(0, listener.afterStop.load()) << "no callback after StopStream returned";

    std::lock_guard<std::mutex> hold(listener.mutex);
    ASSERT_GE(listener.blocks.size(), 3u);
    for (size_t b = 0; b < 3; ++b) {
        ASSERT_EQ(64u, listener.blocks[b].size());
        for (size_t i = 0; i < 64; ++i) {
            // The ramp runs on from block to block: sample 5 of block 2 is 2 * 64 + 5 = 133. More
            // blocks may have come before Stop, so only the first three are compared.
            ASSERT_EQ(static_cast<int16_t>(b * 64 + i), listener.blocks[b][i]) << b << "," << i;
        }
    }
    FixtureProbe probe(path_);
    // Equal counts on both sides show that no block was lost between the module and the listener.
    EXPECT_EQ(static_cast<int64_t>(listener.blocks.size()), probe.StreamBlocks(stream->Record()));
    EXPECT_EQ(static_cast<int64_t>(listener.blocks.size()), probe.BlocksDelivered("Mono In"));
}

TEST_F(Streams, StereoInputDeliversInterleavedFramesWithGain) {
    GoodModuleConfig config;
    config.pattern = "constant";
    config.amplitude = 1000;
    config.blockFrames = 8;
    config.maxBlocks = 2;
    Load(config);
    DeviceSelection selection = Input(GoodDevice::Stereo, 1);
    // Set after validation and applied when the stream is opened: an amplitude of 1000 arrives as
    // 1000 * 2.5 = 2500.
    selection.gain = 2.5f;
    auto stream = module_->OpenInput(selection, 1971);
    ASSERT_NE(nullptr, stream);
    Listener listener;
    listener.wanted = 2;
    listener.Attach(*stream);
    ASSERT_EQ(IoOk, stream->Start());
    ASSERT_TRUE(listener.enough.Wait(kGenerousWaitMs));
    stream->Stop();
    std::lock_guard<std::mutex> hold(listener.mutex);
    ASSERT_EQ(2u, listener.blocks.size()) << "maxBlocks caps the delivery";
    // 8 frames of two channels make 16 samples. Even positions hold one channel and odd positions
    // the other, which carries the negated constant.
    ASSERT_EQ(16u, listener.blocks[0].size());
    for (size_t i = 0; i < 16; i += 2) {
        EXPECT_EQ(2500, listener.blocks[0][i]);
        EXPECT_EQ(-2500, listener.blocks[0][i + 1]);
    }
}

TEST_F(Streams, SharedCaptureRule) {
    Load();
    auto left = module_->OpenInput(Input(GoodDevice::Stereo, 0), 1971);
    ASSERT_NE(nullptr, left);
    EXPECT_EQ(nullptr, module_->OpenInput(Input(GoodDevice::Stereo, 0), 1971))
        << "the channel is already open in the shared capture";
    // Channel 1 is still free, so the key alone causes this refusal; the same channel opens below
    // with key 1971.
    EXPECT_EQ(nullptr, module_->OpenInput(Input(GoodDevice::Stereo, 1), 42))
        << "another group key cannot share the device";
    auto right = module_->OpenInput(Input(GoodDevice::Stereo, 1), 1971);
    ASSERT_NE(nullptr, right);

    Listener leftListener, rightListener;
    leftListener.Attach(*left);
    rightListener.Attach(*right);
    ASSERT_EQ(IoOk, left->Start());
    EXPECT_TRUE(leftListener.enough.Wait(kGenerousWaitMs));
    EXPECT_TRUE(rightListener.enough.Wait(kGenerousWaitMs))
        << "starting one stream starts the shared capture";
    // Stops the capture through the stream that was not started, while the capture was started
    // through left.
    ASSERT_EQ(IoOk, right->Stop());
    leftListener.stopped = rightListener.stopped = true;
    platform::SleepMs(20);
    EXPECT_EQ(0, leftListener.afterStop.load()) << "stopping any stream stops the capture";
    EXPECT_EQ(0, rightListener.afterStop.load());

    FixtureProbe probe(path_);
    // Two, not four: the refused opens above left no stream behind.
    EXPECT_EQ(2, probe.OpenStreamCount());
    right.reset();
    left.reset();
    EXPECT_EQ(0, probe.OpenStreamCount()) << "deleting a stream closes it";
}

TEST_F(Streams, SettingsRecordsCarryTheirMaskAndCentrePan) {
    Load();
    DeviceSelection input = Input(GoodDevice::Mono, 0);
    input.gain = 0.5f;
    auto in = module_->OpenInput(input, 1971);
    ASSERT_NE(nullptr, in);
    DeviceSelection output = Output();
    output.volume = -1200;
    output.pan = 0;
    output.SetFilePath("/sounds/call.wav");
    auto out = module_->OpenOutput(output, 1971);
    ASSERT_NE(nullptr, out);
    FixtureProbe probe(path_);

    IoStreamSettings seen{};
    ASSERT_TRUE(probe.LastSettings(in->Record(), seen)) << "opening applies the gain";
    // Bit 0x04 is in all the masks checked here, and the setting adds its own: 0x10 for gain, 0x01
    // for pan, 0x02 for volume. So gain gives 0x10 + 0x04 = 0x14.
    EXPECT_EQ(0x14, seen.validMask);
    EXPECT_EQ(0.5f, seen.gain);
    EXPECT_EQ(-1, seen.channel);
    // This record does not set pan, yet the field holds 2 rather than 0. The rows for gain and
    // volume below expect the same.
    EXPECT_EQ(2, seen.pan);
    ASSERT_TRUE(probe.LastSettings(out->Record(), seen)) << "opening applies volume, then pan";
    // The probe keeps the latest record only, so the pan record is seen here and the earlier one
    // with volume -1200 is not.
    EXPECT_EQ(0x05, seen.validMask);
    EXPECT_EQ(0, seen.pan);

    const struct {
        const char* what;
        std::function<IoResult(IoStream&)> call;
        uint16_t mask;
        int32_t pan;
        int32_t volume;
        float gain;
        int16_t channel;
    } cases[] = {
        {"gain", [](IoStream& s) { return s.SetGain(1, 3.0f); }, 0x14, 2, 0, 3.0f, 1},
        {"pan", [](IoStream& s) { return s.SetPan(-1, 1); }, 0x05, 1, 0, 0.0f, -1},
        {"volume", [](IoStream& s) { return s.SetVolume(0, -10000); }, 0x06, 2, -10000, 0.0f, 0},
    };
    // All rows use one stream, and fields a call does not set go back to their defaults: the
    // volume row expects gain 0.0, although the gain row before it sent 3.0.
    for (const auto& row : cases) {
        ASSERT_EQ(IoOk, row.call(*out)) << row.what;
        ASSERT_TRUE(probe.LastSettings(out->Record(), seen)) << row.what;
        EXPECT_EQ(row.mask, seen.validMask) << row.what;
        EXPECT_EQ(row.pan, seen.pan) << row.what;
        EXPECT_EQ(row.volume, seen.volume) << row.what;
        EXPECT_EQ(row.gain, seen.gain) << row.what;
        EXPECT_EQ(row.channel, seen.channel) << row.what;
        EXPECT_EQ(0, seen.sampleRate) << row.what;
    }
    char path[IoFilePathBufferSize] = {};
    // Record() gives const access while the slot takes a non-const record, hence the cast.
    ASSERT_EQ(IoOk, out->Record().GetFilePath(const_cast<IoStreamRecord*>(&out->Record()), path));
    EXPECT_STREQ("/sounds/call.wav", path) << "opening hands over the sound file";
}

TEST_F(Streams, NullSlotsAnswerNotSupported) {
    Load();
    auto in = module_->OpenInput(Input(GoodDevice::Mono, 0), 1971);
    ASSERT_NE(nullptr, in);
    // An input stream's record has no Trigger, so the wrapper answers by itself instead of calling
    // through a null pointer. SetGain on the same stream shows that a filled slot still works.
    EXPECT_EQ(IoNotSupported, in->Trigger(0));
    EXPECT_EQ(IoNotSupported, in->SetSoundFile("x.wav"));
    EXPECT_EQ(IoOk, in->SetGain(-1, 1.0f));
}

TEST_F(Streams, StreamWithoutOwnerFails) {
    auto info = std::make_unique<IoDeviceInfo>();
    std::memset(info.get(), 0, sizeof *info);
    // The null owner decides the answer: Trigger gives IoFailed here, where an opened input stream
    // without that slot gives IoNotSupported.
    IoStream orphan(nullptr, *info, IoDirectionOutput, EmptyFormatSelection());
    EXPECT_EQ(IoFailed, orphan.Open(1971));
    EXPECT_EQ(IoFailed, orphan.Start());
    EXPECT_EQ(IoFailed, orphan.Trigger(1));
    EXPECT_EQ(IoFailed, orphan.SetGain(-1, 1.0f));
    EXPECT_EQ(IoFailed, orphan.SetSoundFile("x"));
}

TEST_F(Streams, OpenFailsWithoutAFittingFormatOrWhenTheModuleRefuses) {
    Load();
    DeviceSelection unvalidatedTwoChannels = Input(GoodDevice::Mono, 0, false);
    unvalidatedTwoChannels.format.channelCount = 2;
    unvalidatedTwoChannels.format.channelMap[1] = 0;
    EXPECT_EQ(nullptr, module_->OpenInput(unvalidatedTwoChannels, 1971))
        << "the module refuses two channels of a one-channel kind";
    // Also unvalidated, but with one channel, and it opens: the refusal above is due to the
    // channel count, not to the skipped Validate. The stream is dropped at the end of the
    // statement and so closed again.
    EXPECT_NE(nullptr, module_->OpenInput(Input(GoodDevice::Mono, 0, false), 1971));
    DeviceSelection wrongRate = Input(GoodDevice::Mono, 0);
    // Changed after Validate has passed, so the open itself has to notice that no format fits.
    wrongRate.format.sampleRate = 48000;
    EXPECT_EQ(nullptr, module_->OpenInput(wrongRate, 1971));
    DeviceSelection missing = Input(GoodDevice::Mono, 0);
    missing.deviceId = GoodDeviceId(GoodDevice::Mono, 3);
    EXPECT_EQ(nullptr, module_->OpenInput(missing, 1971));
    EXPECT_EQ(nullptr, module_->OpenOutput(Input(GoodDevice::Mono, 0), 1971))
        << "an input device is not in the output list";

    ModuleFolder refusing;
    GoodModuleConfig config;
    config.openFails = true;
    refusing.InstallGood(config);
    IoModuleCatalogue catalogue;
    catalogue.LoadFrom(refusing.Base());
    ASSERT_EQ(1, catalogue.ModuleCount());
    // The selection is built and validated against the first, working module and then opened
    // through the catalogue of the refusing one, so the null result comes from the open.
    EXPECT_EQ(nullptr, Input(GoodDevice::Mono, 0).OpenInputStream(1971, catalogue));
}

TEST_F(Streams, TriggerReportsPlaybackDone) {
    GoodModuleConfig config;
    config.playbackMs = 5;
    Load(config);
    auto out = module_->OpenOutput(Output(), 1971);
    ASSERT_NE(nullptr, out);
    Listener listener;
    listener.Attach(*out);
    FixtureProbe probe(path_);

    // Argument 1 returns without waiting for the sound, 0 waits for it. As the stream is not
    // started, the event comes inside this call, on the caller's own thread.
    ASSERT_EQ(IoOk, out->Trigger(1));
    EXPECT_EQ(1, listener.events.load()) << "a stream never started reports at once";
    EXPECT_EQ(platform::CurrentThreadId(), listener.eventThread.load());

    ASSERT_EQ(IoOk, out->Start());
    ASSERT_EQ(IoOk, out->Trigger(0));
    EXPECT_EQ(2, listener.events.load()) << "a waiting trigger returns after the sound";
    EXPECT_NE(platform::CurrentThreadId(), listener.eventThread.load());

    // The two events above have already set eventSeen; without the reset the wait would return at
    // once, perhaps before the third event.
    listener.eventSeen.Reset();
    ASSERT_EQ(IoOk, out->Trigger(1));
    ASSERT_TRUE(listener.eventSeen.Wait(kGenerousWaitMs));
    EXPECT_EQ(3, listener.events.load());
    EXPECT_EQ(IoEventPlaybackDone, listener.lastEvent.load());
    // The trigger on the stream that was not yet started counts as a completed sound too.
    EXPECT_EQ(3, probe.SoundsCompleted("Player"));
    EXPECT_EQ(IoOk, out->Stop());

    // The limit lies between these two lengths: 512 characters are accepted, 513 are not.
    EXPECT_EQ(IoTooLong, out->SetSoundFile(std::string(513, 'a')));
    EXPECT_EQ(IoOk, out->SetSoundFile(std::string(512, 'a')));
}

TEST_F(Streams, ReleaseStopsAStartedStreamFirst) {
    Load();
    auto stream = module_->OpenInput(Input(GoodDevice::Mono, 0), 1971);
    ASSERT_NE(nullptr, stream);
    Listener listener;
    listener.Attach(*stream);
    ASSERT_EQ(IoOk, stream->Start());
    ASSERT_TRUE(listener.enough.Wait(kGenerousWaitMs));
    // Called with no Stop before it, while blocks are still arriving. The stream object outlives
    // the call and can be asked whether it is open; the checks below want no later callback and no
    // stream left in the module.
    stream->Release();
    EXPECT_FALSE(stream->IsOpen());
    listener.stopped = true;
    platform::SleepMs(20);
    EXPECT_EQ(0, listener.afterStop.load());
    EXPECT_EQ(0, FixtureProbe(path_).OpenStreamCount());
}

}  // namespace
