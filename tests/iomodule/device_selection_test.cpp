/*
 * Checks DeviceSelection, the stored choice of module, device, format and channel, against a
 * catalogue that holds one good module. The fixture loads the module, and Input and Output build
 * valid selections from it, which the tests then change one field at a time. Validate, Describe
 * and the open calls look the stored ids up again in the catalogue they are given, so the same
 * selection can work with one catalogue and fail with another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture_config.h"
#include "iomodule/device_selection.h"
#include "iomodule/io_module_catalogue.h"

namespace {

using fixture::GoodDevice;
using fixture::GoodDeviceId;
using fixture::ModuleFolder;

class DeviceSelections : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.InstallGood();
        catalogue_.LoadFrom(folder_.Base());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use module_
        // without checking it for null.
        ASSERT_EQ(1, catalogue_.ModuleCount());
        module_ = catalogue_.ModuleAt(0);
    }

    // An input selection of device `kind` made the way the input page makes it.
    DeviceSelection Input(GoodDevice kind, uint16_t channel) {
        DeviceSelection selection;
        // The module has to be set before the device, because SetModule clears the device and its
        // format.
        selection.SetModule(module_);
        selection.SetDevice(module_->FindInputDevice(GoodDeviceId(kind, 0)));
        selection.channel = channel;
        return selection;
    }
    DeviceSelection Output() {
        DeviceSelection selection;
        // Set before validating or opening, since this flag decides which of the module's two
        // device lists is searched.
        selection.isOutput = 1;
        selection.SetModule(module_);
        selection.SetDevice(module_->FindOutputDevice(GoodDeviceId(GoodDevice::Player, 0)));
        return selection;
    }

    // Members are destroyed in reverse order, so the catalogue goes before the folder its module
    // was loaded from.
    ModuleFolder folder_;
    IoModuleCatalogue catalogue_;
    IoModule* module_ = nullptr;
};

// The fields are moved away from their defaults before Clear, so each check after it shows a real
// reset. Device id and direction are the exceptions and survive.
TEST_F(DeviceSelections, DefaultsAndClear) {
    DeviceSelection selection;
    EXPECT_EQ(ModuleId{}, selection.moduleId);
    EXPECT_EQ(DeviceId{}, selection.deviceId);
    EXPECT_EQ(-1, selection.format.formatIndex);
    EXPECT_EQ(1.0f, selection.gain);
    EXPECT_EQ(2, selection.pan);
    EXPECT_EQ(0, selection.volume);

    selection = Output();
    selection.SetFilePath("/tmp/song.wav");
    selection.pan = 0;
    selection.volume = -300;
    selection.channel = 1;
    selection.gain = 3.0f;
    selection.Clear();
    EXPECT_STREQ("", selection.filePath);
    EXPECT_EQ(2, selection.pan);
    EXPECT_EQ(0, selection.volume);
    EXPECT_EQ(ModuleId{}, selection.moduleId);
    EXPECT_EQ(0, selection.moduleVersionMajor);
    EXPECT_EQ(0, selection.channel);
    EXPECT_EQ(1.0f, selection.gain);
    EXPECT_EQ(GoodDeviceId(GoodDevice::Player, 0), selection.deviceId)
        << "clearing the module leaves the device as it is";
    EXPECT_EQ(1, selection.isOutput);
}

TEST_F(DeviceSelections, SetModuleAndSetDevice) {
    DeviceSelection selection = Input(GoodDevice::Stereo, 0);
    EXPECT_EQ(module_->Id(), selection.moduleId);
    EXPECT_EQ(2, selection.moduleVersionMajor);
    EXPECT_EQ(5, selection.moduleVersionMinor);
    EXPECT_EQ(GoodDeviceId(GoodDevice::Stereo, 0), selection.deviceId);
    // Choosing a device also chooses its first format, so a new selection needs no separate format
    // step.
    EXPECT_EQ(0, selection.format.formatIndex);
    EXPECT_EQ(2, selection.format.channelCount) << "all channels of format 0";
    EXPECT_EQ(IoKindInterleavedPcm, selection.format.kind);

    // Choosing the same module again still drops the device; SetModule does not treat it as no
    // change.
    selection.SetModule(module_);
    EXPECT_EQ(DeviceId{}, selection.deviceId) << "choosing a module clears the device";
    EXPECT_EQ(-1, selection.format.formatIndex);

    // Null is a valid argument and means no device: the id is emptied and the format index goes
    // back to -1.
    selection.SetDevice(nullptr);
    EXPECT_EQ(DeviceId{}, selection.deviceId);
    EXPECT_EQ(-1, selection.format.formatIndex);
}

TEST_F(DeviceSelections, FilePathKeepsAtMost511Characters) {
    DeviceSelection selection;
    selection.SetFilePath(std::string(600, 'p'));
    // 600 characters go in and 511 remain. strlen can count them only because a terminator follows
    // the shortened text.
    EXPECT_EQ(511u, std::strlen(selection.filePath));
}

// The bad selections start as valid ones and differ in a single field, so a wrong result points to
// the check for that field. Channels count from 0: the stereo device accepts 0 and 1 and refuses
// 2, the mono device accepts only 0.
TEST_F(DeviceSelections, ValidateTable) {
    DeviceSelection unknownModule = Input(GoodDevice::Mono, 0);
    unknownModule.moduleId = fixture::ModuleIdFromText(fixture::kTwinModuleId);
    DeviceSelection unknownDevice = Input(GoodDevice::Mono, 0);
    unknownDevice.deviceId = GoodDeviceId(GoodDevice::Mono, 7);
    DeviceSelection badFormatIndex = Input(GoodDevice::Mono, 0);
    badFormatIndex.format.formatIndex = 1;
    DeviceSelection noFormat = Input(GoodDevice::Mono, 0);
    noFormat.format.formatIndex = -1;
    DeviceSelection outputAsInput = Output();
    // The ids stay correct, but the player is listed only among the outputs, so the search in the
    // input list finds nothing.
    outputAsInput.isOutput = 0;
    const struct {
        const char* what;
        DeviceSelection selection;
        bool valid;
    } cases[] = {
        {"stereo channel 0", Input(GoodDevice::Stereo, 0), true},
        {"stereo channel 1", Input(GoodDevice::Stereo, 1), true},
        {"stereo channel = channelCount", Input(GoodDevice::Stereo, 2), false},
        {"mono channel 0", Input(GoodDevice::Mono, 0), true},
        {"mono channel = channelCount", Input(GoodDevice::Mono, 1), false},
        {"module not loaded", unknownModule, false},
        {"device not listed", unknownDevice, false},
        {"stored index beyond the formats", badFormatIndex, false},
        {"stored index -1", noFormat, false},
        {"output", Output(), true},
        {"output device in the input list", outputAsInput, false},
    };
    // The row is copied because Validate rewrites the format of the selection, and the table is
    // const.
    for (auto row : cases) {
        EXPECT_EQ(row.valid, row.selection.Validate(catalogue_)) << row.what;
    }
}

// Validate first rebuilds the format from the device, which gives channel count 2 and a map
// starting 0, 1. It then reduces the count to 1 and writes the chosen channel 1 into entry 0. The
// map now starts 1, 1, and only the first entry counts.
TEST_F(DeviceSelections, ValidateNarrowsAnInputToTheBirdsChannel) {
    DeviceSelection selection = Input(GoodDevice::Stereo, 1);
    selection.format.channelMap[0] = 5;  // stale contents are rebuilt from the device
    selection.format.sampleRate = 1;
    ASSERT_TRUE(selection.Validate(catalogue_));
    EXPECT_EQ(0, selection.format.formatIndex);
    EXPECT_EQ(1, selection.format.channelCount);
    EXPECT_EQ(1, selection.format.channelMap[0]);
    EXPECT_EQ(1, selection.format.channelMap[1]) << "entries after the first keep the rebuild";
    EXPECT_EQ(44100u, selection.format.sampleRate);

    DeviceSelection output = Output();
    ASSERT_TRUE(output.Validate(catalogue_));
    EXPECT_EQ(1, output.format.channelCount) << "an output keeps all channels";
}

// Two selections name the same device when module id, device id and format index agree. The
// channel counts only on request, and gain does not matter even then. A null selection is never
// the same.
TEST_F(DeviceSelections, SameDeviceTable) {
    const DeviceSelection base = Input(GoodDevice::Stereo, 0);
    DeviceSelection otherChannel = base;
    otherChannel.channel = 1;
    DeviceSelection otherDevice = Input(GoodDevice::Mono, 0);
    DeviceSelection otherFormat = base;
    otherFormat.format.formatIndex = -1;
    DeviceSelection otherModule = base;
    // One changed character is enough, so ids that agree in their first 35 characters still count
    // as different.
    otherModule.moduleId[35] = 'X';
    DeviceSelection otherGain = base;
    otherGain.gain = 9.0f;
    const struct {
        const char* what;
        const DeviceSelection* other;
        bool compareChannel;
        bool same;
    } cases[] = {
        {"itself", &base, true, true},
        {"none", nullptr, false, false},
        {"other channel, not compared", &otherChannel, false, true},
        {"other channel, compared", &otherChannel, true, false},
        {"other device", &otherDevice, false, false},
        {"other format index", &otherFormat, false, false},
        {"other module", &otherModule, false, false},
        {"other gain", &otherGain, true, true},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.same, base.SameDevice(row.other, row.compareChannel)) << row.what;
    }
}

// The flags are bits that each add one part: 0x01 module, 0x02 its version, 0x04 device, 0x08
// kind, 0x10 format, 0x20 channel. 61 is 0x3D, everything except the version. 0x30 leaves format
// and channel, giving "44100hz pcm - ai0".
TEST_F(DeviceSelections, DescribeTable) {
    DeviceSelection noModule;
    DeviceSelection noDevice = Input(GoodDevice::Mono, 0);
    noDevice.deviceId = DeviceId{};
    DeviceSelection badChannel = Input(GoodDevice::Stereo, 2);
    DeviceSelection unresolved = Input(GoodDevice::Mono, 0);
    // An empty format has index -1 and no channels, so neither the index nor a search finds a
    // format. The device is still known, so the format part stays empty instead of "unknown
    // format", and the space after the device name remains.
    unresolved.format = EmptyFormatSelection();
    const struct {
        const char* what;
        DeviceSelection selection;
        int32_t flags;
        std::string text;
    } cases[] = {
        {"no module", noModule, 61, "invalid module invalid device unknown format"},
        {"no device", noDevice, 61, "Fixture IO Module invalid device unknown format"},
        {"mono input", Input(GoodDevice::Mono, 0), 61,
         "Fixture IO Module Mono In pcm 44100hz pcm - ai0"},
        {"stereo right side", Input(GoodDevice::Stereo, 1), 61,
         "Fixture IO Module Stereo In pcm 44100hz stereo pcm - right"},
        {"channel out of range", badChannel, 61,
         "Fixture IO Module Stereo In pcm 44100hz stereo pcm - invalid channel"},
        {"output: no channel part", Output(), 61, "Fixture IO Module Player file wav file"},
        {"with version", Input(GoodDevice::Mono, 0), 0x03, "Fixture IO Module Ver 2.5"},
        {"device only", Input(GoodDevice::Mono, 0), 0x04, "Mono In"},
        {"format without kind", Input(GoodDevice::Mono, 0), 0x30, "44100hz pcm - ai0"},
        {"format that does not resolve", unresolved, 0x15, "Fixture IO Module Mono In "},
        {"nothing", Input(GoodDevice::Mono, 0), 0, ""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.text, row.selection.Describe(row.flags, catalogue_)) << row.what;
    }
}

// A selection stores ids and no link to the module, so opening depends on the catalogue passed in.
// The same valid selection gives null with an empty catalogue, although the module is still loaded
// in catalogue_.
TEST_F(DeviceSelections, OpeningNeedsTheModuleInTheCatalogue) {
    DeviceSelection selection = Input(GoodDevice::Mono, 0);
    ASSERT_TRUE(selection.Validate(catalogue_));
    EXPECT_NE(nullptr, selection.OpenInputStream(1971, catalogue_));
    IoModuleCatalogue empty;
    EXPECT_EQ(nullptr, selection.OpenInputStream(1971, empty));
    DeviceSelection output = Output();
    EXPECT_NE(nullptr, output.OpenOutputStream(1971, catalogue_));
    EXPECT_EQ(nullptr, output.OpenOutputStream(1971, empty));
}

}  // namespace
