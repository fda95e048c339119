// The bird's live effects on real streams of the fixture IO module.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "birds/bird.h"
#include "fake_links.h"
#include "fixture_config.h"
#include "iomodule/io_module_catalogue.h"
#include "iomodule/io_stream.h"

namespace warblex {
namespace {

using testing::FakeBirdControl;
using testing::MessageLog;
using testing::PumpPending;

// Gives each test a folder with the fixture module installed, a catalogue loaded from it and a
// bird with no stream yet. The tests open streams themselves and must detach them from the bird
// before they are destroyed.
class BirdStreamsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        modulePath = folder.InstallGood();
        catalogue.LoadFrom(folder.Base());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use module
        // without checking it.
        ASSERT_EQ(catalogue.ModuleCount(), 1);
        module = catalogue.ModuleAt(0);
        ASSERT_EQ(module->OutputDeviceCount(), 1);
    }
    // Empties the process-wide catalogue, which DescriptionsNameTheSelectedDevices loads, so its
    // modules do not carry over into the next test.
    void TearDown() override { IoModuleCatalogue::Instance().UnloadAll(); }

    // Selects the fixture's player as the bird's output and opens it as the engine would.
    std::unique_ptr<IoStream> OpenOutput() {
        DeviceSelection& output = bird.Settings().Output();
        output.SetModule(module);
        output.SetDevice(module->OutputDeviceAt(0));
        auto stream = module->OpenOutput(output, 1);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. Callers check for null themselves.
        EXPECT_NE(stream, nullptr);
        return stream;
    }

    // Asks the fixture module which settings it last received for this stream, so the tests see
    // what crossed into the module and not what the bird stored.
    IoStreamSettings LastSettings(const IoStream& stream) {
        IoStreamSettings settings{};
        EXPECT_TRUE(fixture::FixtureProbe(modulePath).LastSettings(stream.Record(), settings));
        return settings;
    }

    // Reads the path from the stream's own record. "?" stands for a missing or failing GetFilePath
    // and equals none of the expected paths.
    static std::string SoundFileOf(IoStream& stream) {
        IoStreamRecord& record = const_cast<IoStreamRecord&>(stream.Record());
        char path[IoFilePathBufferSize] = {};
        if (record.GetFilePath == nullptr || record.GetFilePath(&record, path) != IoOk)
            return "?";
        return path;
    }

    // Members are destroyed in reverse order: the bird first, then the catalogue its module came
    // from, and last the folder the module was loaded from.
    fixture::ModuleFolder folder;
    std::string modulePath;
    IoModuleCatalogue catalogue;
    IoModule* module = nullptr;
    Bird bird;
};

TEST_F(BirdStreamsTest, PanAndVolumeReachAnOpenOutputOnlyThroughTheLiveIds) {
    bird.SetLongValue(LongValueId::OutputPan, 1);  // no stream yet: only stored
    auto stream = OpenOutput();
    ASSERT_NE(stream, nullptr);
    bird.SetOutputStream(stream.get());

    // The pan set arrives with mask 0x05 and the volume set below with 0x06. They share 0x04 and
    // differ in 0x01 and 0x02, so the mask tells which of the two came last.
    bird.SetLongValue(LongValueId::OutputPan, 0);
    IoStreamSettings last = LastSettings(*stream);
    EXPECT_EQ(last.pan, 0);
    EXPECT_EQ(last.channel, -1);
    EXPECT_EQ(last.validMask, 0x05);

    bird.SetLongValue(LongValueId::OutputVolume, -2500);
    last = LastSettings(*stream);
    EXPECT_EQ(last.volume, -2500);
    EXPECT_EQ(last.validMask, 0x06);

    // The stored twins change the same fields without touching the stream.
    bird.SetLongValue(LongValueId::OutputPanStored, 1);
    // If either stored id reached the stream, the volume would read -9000 or the mask would go
    // back to 0x05.
    bird.SetLongValue(LongValueId::OutputVolumeStored, -9000);
    last = LastSettings(*stream);
    EXPECT_EQ(last.volume, -2500);
    EXPECT_EQ(last.validMask, 0x06);
    EXPECT_EQ(bird.GetLongValue(LongValueId::OutputPan), 1);
    EXPECT_EQ(bird.GetLongValue(LongValueId::OutputVolume), -9000);
    // The stream is a local and dies before the bird, a fixture member, so the bird must let go of
    // its plain pointer first.
    bird.SetOutputStream(nullptr);
}

TEST_F(BirdStreamsTest, TheSoundFileFollowsTheOutputPath) {
    auto stream = OpenOutput();
    ASSERT_NE(stream, nullptr);
    bird.SetOutputStream(stream.get());
    bird.SetStringValue(StringValueId::OutputFilePath, "/sounds/call.wav");
    EXPECT_EQ(SoundFileOf(*stream), "/sounds/call.wav");
    // The stream receives the path as cut by the settings, 511 of the 700 characters.
    bird.SetStringValue(StringValueId::OutputFilePath, std::string(700, 'x'));
    EXPECT_EQ(SoundFileOf(*stream), std::string(511, 'x'));
    bird.SetOutputStream(nullptr);
}

TEST_F(BirdStreamsTest, AStartedSoundReportsNothingAtOnce) {
    platform::Thread([&] {
        MessageLog window;
        FakeBirdControl control;
        control.window = window.window;
        bird.SetControl(&control);
        auto stream = OpenOutput();
        ASSERT_NE(stream, nullptr);
        bird.SetOutputStream(stream.get());
        bird.TriggerSound();  // the stream's completion event reports the end, not the bird
        // Codes reach the window as pending messages. Without this pump the empty list below would
        // prove nothing.
        PumpPending();
        EXPECT_TRUE(window.Codes(BirdEventMessage()).empty());
        // The stream, control and window all end with this lambda while the bird lives on, so both
        // links are cleared here.
        bird.SetOutputStream(nullptr);
        bird.SetControl(nullptr);
    }).Join();
}

TEST_F(BirdStreamsTest, DescriptionsNameTheSelectedDevices) {
    // Uses the process-wide catalogue and not the fixture's own; TearDown unloads it.
    IoModuleCatalogue& process = IoModuleCatalogue::Instance();
    process.LoadFrom(folder.Base());
    ASSERT_EQ(process.ModuleCount(), 1);
    IoModule* loaded = process.ModuleAt(0);
    struct Case {
        int32_t inputIndex;
        uint16_t channel;
        std::string input;
    };
    // The channel picks the last part of the text: 1 on the stereo device is "right", and 0 on the
    // mono device is "ai0". Channel 3 does not exist on the mono device and reads "invalid
    // channel" without spoiling the rest.
    const Case cases[] = {
        {0, 1, "Fixture IO Module Stereo In pcm 44100hz stereo pcm - right"},
        {1, 0, "Fixture IO Module Mono In pcm 44100hz pcm - ai0"},
        {1, 3, "Fixture IO Module Mono In pcm 44100hz pcm - invalid channel"},
    };
    for (const Case& c : cases) {
        Bird described;
        DeviceSelection& input = described.Settings().Input();
        input.SetModule(loaded);
        input.SetDevice(loaded->InputDeviceAt(c.inputIndex));
        described.SetLongValue(LongValueId::InputChannel, c.channel);
        DeviceSelection& output = described.Settings().Output();
        output.SetModule(loaded);
        output.SetDevice(loaded->OutputDeviceAt(0));
        EXPECT_EQ(described.GetStringValue(StringValueId::InputDescription), c.input);
        EXPECT_EQ(described.GetStringValue(StringValueId::OutputDescription),
                  "Fixture IO Module Player file wav file");
    }
}

}  // namespace
}  // namespace warblex
