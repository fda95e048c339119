// The built wb_alsa module through its table, on PCMs of a private ALSA configuration: what it
// offers, what it captures and what it plays.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "alsa_config.h"
#include "module_host.h"
#include "modules/alsa/alsa_device.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "test_support.h"

namespace alsatest {
namespace {

using nidaqtest::ModuleHost;
using nidaqtest::ScratchFolder;

// The capture tests measure their files in this many frames; the unplugging test adds a part of a
// block on purpose.
constexpr size_t kBlock = 2048;

// Call it after AlsaConfig::Install, so that the module finds the test's configuration when it
// looks for PCMs.
std::unique_ptr<ModuleHost> LoadModule() {
    return std::make_unique<ModuleHost>(WB_ALSA_MODULE_PATH);
}

// What one input stream's callbacks received.
struct Listener {
    // Guards `samples` and `events`, which the callbacks fill while the test's own thread waits.
    std::mutex lock;
    std::vector<int16_t> samples;
    std::vector<int32_t> events;
    // Counted in samples, not frames, so an interleaved stereo stream needs twice its frames. It
    // is set before the stream starts and not changed afterwards.
    size_t wanted = 0;
    platform::Event enough;

    // The size comes in bytes and a sample has two, hence the halving. Samples are still appended
    // after `wanted` has been reached, so a test may find more than it asked for.
    static void IO_CALL OnSamples(void* userData, const int16_t* data, int32_t byteCount) {
        auto* self = static_cast<Listener*>(userData);
        std::lock_guard hold(self->lock);
        self->samples.insert(self->samples.end(), data, data + byteCount / 2);
        if (self->samples.size() >= self->wanted)
            self->enough.Set();
    }
    static void IO_CALL OnEvent(void* userData, int32_t code) {
        auto* self = static_cast<Listener*>(userData);
        std::lock_guard hold(self->lock);
        self->events.push_back(code);
    }
    // Call it before the stream starts. The record keeps a plain pointer to this object, so the
    // listener has to outlive the stream's callbacks.
    void Attach(IoStreamRecord& record, size_t samplesWanted) {
        wanted = samplesWanted;
        record.userData = this;
        record.sampleCallback = OnSamples;
        record.eventCallback = OnEvent;
    }
};

// Picks one channel out of interleaved frames: with four channels, frame 1 of channel 3 is at
// index 1 * 4 + 3 = 7. `count` may not exceed the frames held.
std::vector<int16_t> ChannelOf(const std::vector<int16_t>& frames, unsigned channels,
                               unsigned channel, size_t count) {
    std::vector<int16_t> samples;
    for (size_t f = 0; f < count; ++f)
        samples.push_back(frames[f * channels + channel]);
    return samples;
}

// The raw file of "unplugged" does not exist, so its capture side cannot be opened. It is still
// expected in the list, with no format, while its output side is offered like the others.
TEST(AlsaDiscoveryTest, EachPcmIsOfferedByTheChannelsItGives) {
    ScratchFolder folder;
    WriteRawSamples(folder.File("in.raw"), NumberedFrames(100, 4));
    AlsaConfig(folder.Path())
        .Capture("mic", 1, folder.File("in.raw"))
        .Capture("pair", 2, folder.File("in.raw"))
        .Capture("quad", 4, folder.File("in.raw"))
        .Capture("unplugged", 2, folder.File("no-such.raw"))
        .Install();
    auto host = LoadModule();
    ASSERT_TRUE(host->Loaded());

    // Two channels are expected as one interleaved format; one or four channels as a plain PCM
    // format whose channels are named one by one.
    const struct {
        const char* name;
        int32_t formatCount;
        int32_t kind;
        uint16_t channels;
        const char* formatName;
        const char* lastChannel;
    } rows[] = {
        {"mic", 1, IoKindPcm, 1, "44100hz pcm mono", "mono"},
        {"pair", 1, IoKindInterleavedPcm, 2, "44100hz pcm stereo", "right"},
        {"quad", 1, IoKindPcm, 4, "44100hz pcm 4 ch", "ch 4"},
        {"unplugged", 0, 0, 0, "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const IoDeviceInfo* input = host->FindInput(row.name);
        ASSERT_NE(input, nullptr);
        ASSERT_EQ(input->formatCount, row.formatCount);
        const IoDeviceInfo* output = host->FindOutput(row.name);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->formats[0].kind, IoKindFile);
        EXPECT_STREQ(output->formats[0].name, "(file) 44100hz Mono wav player");
        // Without a format there is nothing further to compare.
        if (row.formatCount == 0)
            continue;
        const IoFormatInfo& format = input->formats[0];
        EXPECT_EQ(format.kind, row.kind);
        EXPECT_EQ(format.channelCount, row.channels);
        EXPECT_STREQ(format.name, row.formatName);
        // The names count from one and the array from zero: the last name of "quad", "ch 4", is at
        // index 3.
        EXPECT_STREQ(format.channelNames[row.channels - 1], row.lastChannel);
        EXPECT_EQ(format.maxSampleRate, 44100u);
        EXPECT_EQ(format.bitsPerSample, 16);
    }
    // The exact count also shows that the `fixed` wrappers and `null` of the configuration are not
    // offered as devices.
    EXPECT_EQ(host->Inputs().size(), std::size(rows));
    EXPECT_EQ(host->StatusText(), "4 capture PCMs (3 at 44100 Hz 16-bit), 4 playback PCMs");
}

TEST(AlsaDiscoveryTest, AConfigurationThatDoesNotParseGivesNoDeviceAndSaysWhy) {
    const struct {
        const char* text;
        const char* where;
    } rows[] = {
        {"pcm.broken {\n type file\n", ":4:0:"},
        {"pcm.broken { type file } }\n", ":2:26:"},
        {"pcm.broken { type \"file }\n", ":3:0:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ScratchFolder folder;
        const std::string configPath = AlsaConfig(folder.Path()).Raw(row.text).Install();
        auto host = LoadModule();
        ASSERT_TRUE(host->Loaded());
        EXPECT_TRUE(host->Inputs().empty());
        EXPECT_TRUE(host->Outputs().empty());
        const std::string status = host->StatusText();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The rest of the message is ALSA's own wording, of which just the position is
        // checked below.
        EXPECT_EQ(status.rfind(
                      "no devices: the ALSA configuration " + configPath + " does not load: ", 0),
                  0u)
            << status;
        EXPECT_NE(status.find(row.where), std::string::npos) << status;
    }
}

TEST(AlsaDeviceIdTest, APcmKeepsItsIdWhereverItIsListedAndBeginsWithItsCard) {
    std::vector<std::vector<uint8_t>> ids[2];
    // The second round defines the same PCMs in reverse, taking index 2 - i, while the ids are
    // collected in one fixed order of names. The two lists can thus be compared directly.
    for (int order = 0; order < 2; ++order) {
        ScratchFolder folder;
        WriteRawSamples(folder.File("in.raw"), NumberedFrames(10, 2));
        AlsaConfig config(folder.Path());
        const char* names[] = {"garden", "hedge", "pond"};
        for (int i = 0; i < 3; ++i)
            config.Capture(names[order == 0 ? i : 2 - i], 2, folder.File("in.raw"));
        config.Install();
        auto host = LoadModule();
        for (const char* name : {"garden", "hedge", "pond"}) {
            const IoDeviceInfo* input = host->FindInput(name);
            ASSERT_NE(input, nullptr);
            // The bytes are copied because the host that owns the device information ends with
            // this round.
            ids[order].emplace_back(input->deviceId, input->deviceId + IoDeviceIdSize);
        }
    }
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[0][0], ids[0][1]);
    // These PCMs name no card, so the id is expected to begin with the PCM's own name; five
    // letters of "garden" are compared and all four of "pond".
    EXPECT_EQ(std::string(ids[0][0].begin(), ids[0][0].begin() + 5), "garde");
    EXPECT_EQ(std::string(ids[0][2].begin(), ids[0][2].begin() + 4), "pond");

    // The card is the text after "CARD=" up to the comma or the end; a name without that part
    // gives an empty string.
    const struct {
        const char* pcm;
        const char* card;
    } cards[] = {
        {"hw:CARD=USB,DEV=0", "USB"},        {"plughw:CARD=Mic,DEV=1", "Mic"},
        {"sysdefault:CARD=PCH", "PCH"},      {"default", ""},
        {"front:CARD=Audio,DEV=0", "Audio"},
    };
    for (const auto& row : cards)
        EXPECT_EQ(alsa::CardIdOf(row.pcm), row.card) << row.pcm;
}

// A device read as a whole and each stream given its part: the interleaved frames of a stereo
// device, or its one channel of a device of one or more than two.
TEST(AlsaCaptureTest, EachStreamReceivesItsPartOfTheFileByteForByte) {
    // The first "quad" row opens only two of four channels, and not in their order, so a mix-up of
    // stream and channel would show.
    const struct {
        const char* name;
        unsigned channels;
        std::vector<int> opened;  // channels with a stream; -1: the interleaved stream
    } rows[] = {
        {"mic", 1, {0}},
        {"pair", 2, {-1}},
        {"quad", 4, {3, 1}},
        {"quad", 4, {0, 1, 2, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.opened.size()));
        ScratchFolder folder;
        // 6144 frames stay below the 8192 after which NumberedFrames repeats, so a lost or shifted
        // block cannot go unnoticed.
        const size_t frames = 3 * kBlock;
        const std::vector<int16_t> file = NumberedFrames(frames, row.channels);
        WriteRawSamples(folder.File("in.raw"), file);
        AlsaConfig(folder.Path()).Capture(row.name, row.channels, folder.File("in.raw")).Install();
        auto host = LoadModule();
        const IoDeviceInfo* device = host->FindInput(row.name);
        ASSERT_NE(device, nullptr);

        std::vector<std::unique_ptr<IoStreamRecord>> records;
        std::vector<std::unique_ptr<Listener>> listeners;
        for (int channel : row.opened) {
            records.push_back(
                ModuleHost::NewRecord(IoDirectionInput, *device, std::max(channel, 0)));
            listeners.push_back(std::make_unique<Listener>());
            // The interleaved stream waits for both channels, 12288 samples; a stream of one
            // channel waits for 6144.
            listeners.back()->Attach(*records.back(), channel < 0 ? frames * 2 : frames);
            ASSERT_EQ(host->Open(*records.back()), IoOk);
        }
        // Only the first record is started, yet every listener is waited for: the streams of one
        // device run together.
        ASSERT_EQ(host->Start(*records.front()), IoOk);
        for (auto& listener : listeners)
            ASSERT_TRUE(listener->enough.Wait(10000));
        // The samples are read below without the listeners' locks, which relies on the callbacks
        // having ended with this stop.
        EXPECT_EQ(host->Stop(*records.back()), IoOk);
        for (size_t s = 0; s < row.opened.size(); ++s) {
            const int channel = row.opened[s];
            std::vector<int16_t> got = listeners[s]->samples;
            // Capture may have run on past the wanted samples before the stop, so the surplus is
            // cut off.
            got.resize(listeners[s]->wanted);
            if (channel < 0)
                EXPECT_EQ(got, file);
            else
                EXPECT_EQ(got,
                          ChannelOf(file, row.channels, static_cast<unsigned>(channel), frames))
                    << "channel " << channel;
            EXPECT_TRUE(listeners[s]->events.empty());
        }
        for (auto& record : records)
            host->Close(*record);
    }
}

TEST(AlsaCaptureTest, AStreamsGainFollowsTheModulesRules) {
    ScratchFolder folder;
    const std::vector<int16_t> file = {20000, -20000, 3, -3, 0, 12000};
    // The six values are repeated to fill one whole block, the amount the listener waits for; only
    // the first six samples are compared.
    std::vector<int16_t> blockFile;
    for (size_t i = 0; i < kBlock; ++i)
        blockFile.push_back(file[i % file.size()]);
    WriteRawSamples(folder.File("in.raw"), blockFile);
    AlsaConfig(folder.Path()).Capture("mic", 1, folder.File("in.raw")).Install();
    auto host = LoadModule();
    const IoDeviceInfo* device = host->FindInput("mic");
    ASSERT_NE(device, nullptr);

    // A gain of 2 takes 20000 to 40000, which is held at 32767, and -20000 is held at -32737. A
    // gain of 0.5 turns 3 into 1 and -3 into -1, so fractions are dropped towards zero.
    const struct {
        float gain;
        std::vector<int16_t> expected;
    } rows[] = {
        {2.0f, {32767, -32737, 6, -6, 0, 24000}},
        {0.5f, {10000, -10000, 1, -1, 0, 6000}},
        {1.0f, {20000, -20000, 3, -3, 0, 12000}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.gain);
        // Every row opens a new stream, and the expected values rely on each one reading the file
        // from its beginning.
        auto record = ModuleHost::NewRecord(IoDirectionInput, *device, 0);
        Listener listener;
        listener.Attach(*record, kBlock);
        ASSERT_EQ(host->Open(*record), IoOk);
        IoStreamSettings settings{};
        settings.pan = IoPanCentre;
        settings.gain = row.gain;
        settings.channel = -1;
        // Only gain and channel are marked as valid; `pan` is filled in but its bit is left out.
        settings.validMask = IoSettingGain | IoSettingChannel;
        // Set between Open and Start, so that the very first samples already carry the gain.
        ASSERT_EQ(record->SetSettings(record.get(), &settings), IoOk);
        ASSERT_EQ(host->Start(*record), IoOk);
        ASSERT_TRUE(listener.enough.Wait(10000));
        host->Stop(*record);
        host->Close(*record);
        EXPECT_EQ(std::vector<int16_t>(listener.samples.begin(), listener.samples.begin() + 6),
                  row.expected);
    }
}

TEST(AlsaCaptureTest, OpenStreamRefusesWhatTheDeviceCannotServe) {
    ScratchFolder folder;
    WriteRawSamples(folder.File("in.raw"), NumberedFrames(10, 4));
    AlsaConfig(folder.Path())
        .Capture("quad", 4, folder.File("in.raw"))
        .Capture("unplugged", 2, folder.File("gone.raw"))
        .Install();
    auto host = LoadModule();
    const IoDeviceInfo* quad = host->FindInput("quad");
    const IoDeviceInfo* unplugged = host->FindInput("unplugged");
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(unplugged, nullptr);

    // Stays open through all the rows, so that the third one meets a channel that is taken.
    auto held = ModuleHost::NewRecord(IoDirectionInput, *quad, 2);
    ASSERT_EQ(host->Open(*held), IoOk);
    // "quad" has the channels 0 to 3, so 4 is the first one beyond it. Each row has one reason to
    // be refused.
    const struct {
        const char* what;
        const IoDeviceInfo* device;
        int channel;
        uint16_t channelCount;
    } rows[] = {
        {"channel beyond the device", quad, 4, 1},
        {"two channels at once", quad, 0, 2},
        {"a channel already open", quad, 2, 1},
        {"a device without formats", unplugged, 0, 1},
    };
    for (const auto& row : rows) {
        auto record = ModuleHost::NewRecord(IoDirectionInput, *row.device, row.channel);
        record->format.channelCount = row.channelCount;
        // The second entry matters to the row that asks for two channels; the others have a count
        // of 1.
        record->format.channelMap[1] = 1;
        EXPECT_EQ(host->Open(*record), IoFailed) << row.what;
        // A refused Open is to leave no handle behind, so these records need no Close.
        EXPECT_EQ(record->moduleHandle, nullptr) << row.what;
    }
    host->Close(*held);
}

// A card that overruns once and is later pulled out while it waits for audio: the overrun is
// reported and mended, the frames it gave are all delivered, the last block as far as it went,
// and the stream is told once that its device is gone.
TEST(AlsaCaptureTest, AnUnpluggedDeviceEndsItsStreamAfterItsLastFrames) {
    ScratchFolder folder;
    // 5000 frames: two full blocks and a part of 904. The overrun at 3000 falls within the second
    // block.
    const size_t frames = 2 * kBlock + 904;
    const std::vector<int16_t> file = NumberedFrames(frames, 1);
    WriteRawSamples(folder.File("usb.raw"), file);
    AlsaConfig(folder.Path()).Unpluggable("usbmic", 1, folder.File("usb.raw"), 3000).Install();
    auto host = LoadModule();
    const IoDeviceInfo* device = host->FindInput("usbmic");
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->formatCount, 1);
    auto record = ModuleHost::NewRecord(IoDirectionInput, *device, 0);
    Listener listener;
    // Waits for the full blocks only. The last 904 frames do not fill a block, so they are
    // expected only once the device is lost.
    listener.Attach(*record, 2 * kBlock);
    ASSERT_EQ(host->Open(*record), IoOk);
    ASSERT_EQ(host->Start(*record), IoOk);
    // The plugin holds its frames back until this call, so none are given before the stream has
    // started.
    LetFramesCome(folder.File("usb.raw"));
    ASSERT_TRUE(listener.enough.Wait(10000));
    // All frames have to be read before the file goes: the plugin fails each transfer once its
    // file is missing, and the rest would never be delivered.
    ASSERT_TRUE(WaitUntilDrained(folder.File("usb.raw")));

    // Removing the file is what unplugs the device.
    std::remove(folder.File("usb.raw").c_str());
    // Gives the loss up to 1000 rounds of 10 ms. Running out is not reported here, but the
    // comparison of the events below then fails.
    for (int i = 0; i < 1000; ++i) {
        std::lock_guard hold(listener.lock);
        if (!listener.events.empty() && listener.events.back() == IoEventInputLost)
            break;
        platform::SleepMs(10);
    }
    EXPECT_EQ(host->Stop(*record), IoOk);
    host->Close(*record);
    std::lock_guard hold(listener.lock);
    // Comparing the whole list checks the order and also that each event came just once.
    EXPECT_EQ(listener.events, (std::vector<int32_t>{IoEventInputOverrun, IoEventInputLost}));
    // Stops on a wrong length first, so that missing frames are told apart from wrong ones.
    ASSERT_EQ(listener.samples.size(), file.size());
    EXPECT_EQ(listener.samples, file);
}

struct Completions {
    std::atomic<int> count{0};
    platform::Event called;
    static void IO_CALL OnEvent(void* userData, int32_t code) {
        auto* self = static_cast<Completions*>(userData);
        // Only a finished playback is counted, but any event wakes the waiting test. The count is
        // raised before the wake-up, so the test sees it.
        if (code == IoEventPlaybackDone)
            self->count.fetch_add(1);
        self->called.Set();
    }
};

// Two chunks of the player (a second and one sample) reach the PCM's file in order, and the
// trigger waits until they have been played.
TEST(AlsaPlaybackTest, TheStimulusLandsInThePcmSampleForSample) {
    ScratchFolder folder;
    std::vector<int16_t> stimulus(44101);
    // The values jump about, so swapped or repeated samples show: sample 0 is -30000, sample 1 is
    // -22081, and sample 8 wraps round to -26648. All lie within -30000 and 29999.
    for (size_t i = 0; i < stimulus.size(); ++i)
        stimulus[i] = static_cast<int16_t>((i * 7919) % 60000 - 30000);
    nidaqtest::WriteWav16(folder.File("call.wav"), stimulus);
    AlsaConfig(folder.Path()).Playback("speaker", folder.File("out.raw")).Install();
    {
        // The block makes the host end before the last comparison of this test.
        auto host = LoadModule();
        const IoDeviceInfo* speaker = host->FindOutput("speaker");
        ASSERT_NE(speaker, nullptr);
        auto record = ModuleHost::NewRecord(IoDirectionOutput, *speaker, 0);
        ASSERT_EQ(host->Open(*record), IoOk);
        // The output is already held by the first record, so a second one is refused.
        ASSERT_EQ(host->Open(*ModuleHost::NewRecord(IoDirectionOutput, *speaker, 0)), IoFailed);
        Completions done;
        // Set after Open but before Start and Trigger, in time for the completion call. `done`
        // outlives the stream, which is closed in this block.
        record->userData = &done;
        record->eventCallback = Completions::OnEvent;
        const std::string path = folder.File("call.wav");
        ASSERT_EQ(record->SetFilePath(record.get(), path.c_str()), IoOk);
        ASSERT_EQ(host->Start(*record), IoOk);
        ASSERT_EQ(record->Trigger(record.get(), 0), IoOk);
        // The trigger returns once the sound is done; the completion call follows on the
        // player's thread.
        ASSERT_TRUE(done.called.Wait(10000));
        EXPECT_EQ(done.count.load(), 1);
        // Everything has to be in the file while the stream is still open, not only after closing
        // has flushed it.
        EXPECT_EQ(ReadRawSamples(folder.File("out.raw")), stimulus);
        host->Stop(*record);
        host->Close(*record);
    }
    // Compared once more, to show that stopping, closing and letting the host go add nothing to
    // the file.
    EXPECT_EQ(ReadRawSamples(folder.File("out.raw")), stimulus);
}

}  // namespace
}  // namespace alsatest
