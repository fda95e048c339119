// The input and output selection pages on the fixture IO modules: the refill steps, each choice
// and what it stores, the formats each direction offers, and modules that fail or are gone.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "iomodule/io_module.h"
#include "sheets/input_device_page.h"
#include "sheets/output_device_page.h"
#include "tests/sheets/page_fixture.h"

namespace warblex::testing {
namespace {

using fixture::GoodDevice;
using fixture::GoodDeviceId;
using fixture::ModuleIdFromText;

constexpr const char* kGoodName = "Fixture IO Module Ver 2.5";
constexpr const char* kSecondId = "5A3C9E21-77B0-4D1F-A2C8-90E4B6D13F55";
// The page lists a module by its name followed by "Ver" and major.minor, so this text must agree
// with the fields set in SecondModule: "Second Module", 1 and 0 give "Second Module Ver 1.0".
constexpr const char* kSecondName = "Second Module Ver 1.0";

// The row of the item with this text, -1 when none.
int RowOf(QWidget* list, const std::string& text) {
    // Tests with two modules look rows up by text because they do not rely on the order in which
    // the catalogue loads them. With duplicate texts the first row wins.
    const std::vector<std::string> items = Items(list);
    auto found = std::find(items.begin(), items.end(), text);
    return found != items.end() ? static_cast<int>(found - items.begin()) : -1;
}

// The good module, and a second one beside it.
fixture::GoodModuleConfig SecondModule() {
    // Starts from the default configuration, so the second module has the same devices and formats
    // as the good one and differs only in id, name and version.
    fixture::GoodModuleConfig second;
    second.moduleId = kSecondId;
    second.moduleName = "Second Module";
    second.versionMajor = 1;
    second.versionMinor = 0;
    return second;
}

// ---- Input Selection ---------------------------------------------------------------------

class InputPageTest : public PageTest {
  protected:
    using Page = CWB_PPAGE_InputDevice;

    // Returns a reference into the bird's settings, so a test that reads it after a click sees
    // what the page has just stored.
    DeviceSelection& Input() { return bird.Settings().Input(); }
    // Stores the good module's `kind` device with its first format and `channel`.
    void Store(GoodDevice kind, uint16_t channel) {
        // The catalogue must be loaded before this runs. A failed ASSERT here returns from Store
        // only, not from the test that called it. The channel is assigned directly with no check
        // against the format, which lets a test store 5 on a two-channel format.
        IoModule* module = catalogue.FindModuleById(ModuleIdFromText(fixture::kGoodModuleId));
        ASSERT_NE(module, nullptr);
        Input().SetModule(module);
        Input().SetDevice(module->FindInputDevice(GoodDeviceId(kind, 0)));
        Input().channel = channel;
    }
    void Open() {
        // The lists are filled from what the bird and the catalogue hold by the time this returns,
        // so a test sets up both first. On a second call the new page is constructed before the
        // old one is destroyed.
        page = std::make_unique<Page>(services, bird, catalogue);
        ShowPage(*page);
    }
    QWidget* Modules() { return page->Item(Page::kModuleList); }
    QWidget* Devices() { return page->Item(Page::kDeviceList); }
    QWidget* Formats() { return page->Item(Page::kFormatList); }
    QWidget* Channels() { return page->Item(Page::kChannelList); }

    // Empty until Open runs, and the list accessors dereference it, so they need Open first. As a
    // member of the derived class it is destroyed before the PageTest members it was built on.
    std::unique_ptr<Page> page;
};

TEST_F(InputPageTest, TheRefillStepsShowTheStoredSelection) {
    LoadModules();
    Store(GoodDevice::Stereo, 1);
    // Watching begins after Store, so the log can only hold what showing the page causes.
    WatchSets();
    Open();
    EXPECT_EQ(Items(Modules()), std::vector<std::string>{kGoodName});
    EXPECT_EQ(SelectedRow(Modules()), 0);
    EXPECT_EQ(Items(Devices()), (std::vector<std::string>{"Stereo In", "Mono In"}));
    EXPECT_EQ(SelectedRow(Devices()), 0);
    EXPECT_EQ(Items(Formats()), std::vector<std::string>{"pcm - 44100hz stereo pcm"});
    EXPECT_EQ(SelectedRow(Formats()), 0);
    EXPECT_EQ(Items(Channels()), (std::vector<std::string>{"left", "right"}));
    // Channel numbers count from 0, so the stored channel 1 is the second row, "right".
    EXPECT_EQ(SelectedRow(Channels()), 1);
    EXPECT_TRUE(Channels()->isEnabled());
    EXPECT_FALSE(page->Item(Page::kConfigureButton)->isEnabled());
    EXPECT_EQ(log.sets, std::vector<std::string>{});
}

TEST_F(InputPageTest, ADeviceStoresItsFirstFormatAtOnceAndAFormatRefillsTheChannels) {
    LoadModules();
    Store(GoodDevice::Stereo, 1);
    WatchSets();
    Open();
    Choose(Devices(), 1);
    // The device and its format 0 are in the selection as soon as the device is chosen, although
    // the format list shows no selected row. A person who stops here still leaves a complete
    // device and format behind.
    EXPECT_EQ(Input().deviceId, GoodDeviceId(GoodDevice::Mono, 0));
    EXPECT_EQ(Input().format.formatIndex, 0);
    EXPECT_EQ(Input().format.kind, IoKindPcm);
    EXPECT_EQ(Items(Formats()), std::vector<std::string>{"pcm - 44100hz pcm"});
    EXPECT_EQ(SelectedRow(Formats()), -1);
    // The channel list is left as it was until a format is chosen.
    EXPECT_EQ(Items(Channels()), (std::vector<std::string>{"left", "right"}));

    Choose(Formats(), 0);
    EXPECT_EQ(Items(Channels()), std::vector<std::string>{"ai0"});
    EXPECT_EQ(SelectedRow(Channels()), 0);
    // With a single channel there is nothing to choose, so the list shows it selected but
    // disabled.
    EXPECT_FALSE(Channels()->isEnabled());

    // Going back to the stereo device is not enough to bring its channels back: the format has to
    // be chosen again, since that is the step that refills the channel list.
    Choose(Devices(), 0);
    Choose(Formats(), 0);
    EXPECT_EQ(Input().format.channelCount, 2);
    EXPECT_TRUE(Channels()->isEnabled());
    Choose(Channels(), 1);
    EXPECT_EQ(Input().channel, 1);
    // The device, format and channel go into the selection without any listener being told.
    EXPECT_EQ(log.sets, std::vector<std::string>{});
}

TEST_F(InputPageTest, AStoredChannelBeyondTheFormatsChannelsIsLeftAlone) {
    LoadModules();
    Store(GoodDevice::Stereo, 5);
    Open();
    // The stereo format has channels 0 and 1, so a stored 5 has no row. The list falls back to
    // showing row 0, but the stored value stays 5, as merely opening the page must not rewrite the
    // selection.
    EXPECT_EQ(SelectedRow(Channels()), 0);
    EXPECT_EQ(Input().channel, 5);
}

TEST_F(InputPageTest, ClearSelectionsShowsTheClearedState) {
    fixture::GoodModuleConfig good;
    folder.InstallGood(good);
    folder.InstallGood(SecondModule(), "second");
    catalogue.LoadFrom(folder.Base());
    Store(GoodDevice::Stereo, 1);
    // Set away from 1.0 so that the reset by the clear button can be seen.
    Input().gain = 2.0f;
    Open();
    Click(page->Item(Page::kClearButton));
    std::vector<std::string> modules = Items(Modules());
    // Sorted because the load order of the two modules is not part of what is tested. "Fixture"
    // sorts before "Second", which fixes the expected order.
    std::sort(modules.begin(), modules.end());
    EXPECT_EQ(modules, (std::vector<std::string>{kGoodName, kSecondName}));
    EXPECT_EQ(SelectedRow(Modules()), -1);
    EXPECT_EQ(Items(Devices()), std::vector<std::string>{});
    EXPECT_EQ(Items(Formats()), std::vector<std::string>{});
    EXPECT_EQ(Items(Channels()), std::vector<std::string>{});
    EXPECT_FALSE(Channels()->isEnabled());
    // A cleared selection is the default-constructed id with channel 0 and gain 1.0, not merely
    // empty lists. The modules stay listed so that a new choice can be made at once.
    EXPECT_EQ(Input().moduleId, ModuleId{});
    EXPECT_EQ(Input().channel, 0);
    EXPECT_FLOAT_EQ(Input().gain, 1.0f);
}

TEST_F(InputPageTest, AFormatOfThePreviousModulesDeviceChangesNothing) {
    folder.InstallGood();
    folder.InstallGood(SecondModule(), "second");
    catalogue.LoadFrom(folder.Base());
    Store(GoodDevice::Stereo, 1);
    Open();
    // Choosing a module stores its id immediately and drops the device and format of the previous
    // one, but leaves the format list alone until a device is chosen.
    Choose(Modules(), RowOf(Modules(), kSecondName));
    EXPECT_EQ(Input().moduleId, ModuleIdFromText(kSecondId));
    EXPECT_EQ(Input().format.formatIndex, -1);
    EXPECT_EQ(SelectedRow(Devices()), -1);
    // The formats of the good module's device are still listed.
    EXPECT_EQ(Items(Formats()), std::vector<std::string>{"pcm - 44100hz stereo pcm"});
    // This row belongs to a device that is no longer selected. The page has no device to take the
    // format from, so it stores nothing, and it empties and disables the channel list.
    Choose(Formats(), 0);
    EXPECT_EQ(Input().format.formatIndex, -1);
    EXPECT_EQ(Input().deviceId, DeviceId{});
    EXPECT_EQ(Items(Channels()), std::vector<std::string>{});
    EXPECT_FALSE(Channels()->isEnabled());
}

TEST_F(InputPageTest, OnlyFormatsAnInputCanUseAreOffered) {
    fixture::GoodModuleConfig config;
    // Entries are split by semicolons and end in a name. Compared with "fits", "deep" differs only
    // in its second field, 24 for 16, and is dropped. "fast" and "any rate" share 48000 and differ
    // in the fourth field, 0 against 16, and only the latter is offered. First fields 4 and 5 are
    // dropped, while 0 and 3 are listed as "unknown" and "Proprietary".
    config.formats =
        "2:16:44100:0:1:fits;2:24:44100:0:1:deep;2:16:48000:0:1:fast;2:16:48000:16:1:any rate;"
        "4:16:44100:0:1:player;0:16:44100:0:2:raw;3:16:44100:0:1:own;5:16:44100:0:1:odd;"
        "1:8:44100:16:2:narrow";
    LoadModules(config);
    Store(GoodDevice::Mono, 0);
    Open();
    EXPECT_EQ(Items(Formats()), (std::vector<std::string>{"pcm - fits", "pcm - any rate",
                                                          "unknown - raw", "Proprietary - own"}));
    // The item data is the format's index in the device: choosing "own" stores format 6.
    Choose(Formats(), 3);
    EXPECT_EQ(Input().format.formatIndex, 6);
    // Row 2 is "raw", the sixth entry, hence index 5. Its fifth field is 2 and two channels
    // appear, so the channel list follows the chosen format even on the Mono device.
    Choose(Formats(), 2);
    EXPECT_EQ(Input().format.formatIndex, 5);
    EXPECT_EQ(Items(Channels()), (std::vector<std::string>{"c0", "c1"}));
}

TEST_F(InputPageTest, ModulesThatOfferNothingLeaveTheListsEmptyAndThePageUsable) {
    fixture::GoodModuleConfig noInputs;
    noInputs.stereoInputs = 0;
    noInputs.monoInputs = 0;
    LoadModules(noInputs, {fixture::kPrepareFailsModule});
    Open();
    EXPECT_EQ(SelectedRow(Modules()), -1);
    // The order matters: the good module comes last, and the check after the loop expects its id
    // to be the one stored.
    for (const char* name : {"Faulty IO Module Ver 1.0", kGoodName}) {
        const int row = RowOf(Modules(), name);
        // RowOf gives -1 for a module that is not listed, and that must not reach Choose as a row.
        ASSERT_GE(row, 0) << name;
        Choose(Modules(), row);
        EXPECT_EQ(Items(Devices()), std::vector<std::string>{}) << name;
        EXPECT_EQ(Items(Formats()), std::vector<std::string>{}) << name;
        EXPECT_EQ(Items(Channels()), std::vector<std::string>{}) << name;
    }
    // A module is stored when chosen even if it has no input devices to offer.
    EXPECT_EQ(Input().moduleId, ModuleIdFromText(fixture::kGoodModuleId));
    Click(page->Item(Page::kClearButton));
    EXPECT_EQ(Items(Modules()).size(), 2u);
}

TEST_F(InputPageTest, AStoredModuleThatIsNotLoadedKeepsItsSelection) {
    struct Row {
        const char* name;
        bool load;
    };
    const Row rows[] = {{"no module loaded", false}, {"another module loaded", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        catalogue.UnloadAll();
        // The comma operator runs InstallGood first and then yields the folder's path, so the
        // module is in place before the catalogue looks for it.
        if (row.load)
            catalogue.LoadFrom((folder.InstallGood(), folder.Base()));
        // The ids are written directly because Store needs a loaded module, and this id belongs to
        // none of the modules loaded in either row.
        Input().moduleId = ModuleIdFromText(kSecondId);
        Input().deviceId = GoodDeviceId(GoodDevice::Stereo, 0);
        Input().channel = 1;
        Open();
        EXPECT_EQ(Items(Modules()).size(), row.load ? 1u : 0u);
        EXPECT_EQ(SelectedRow(Modules()), -1);
        EXPECT_EQ(Items(Devices()), std::vector<std::string>{});
        EXPECT_EQ(Items(Channels()), std::vector<std::string>{});
        // Opening the page only fails to find a row for the module. The stored ids and channel
        // remain, so a module that is absent for a while does not cost the person the selection.
        EXPECT_EQ(Input().moduleId, ModuleIdFromText(kSecondId));
        EXPECT_EQ(Input().deviceId, GoodDeviceId(GoodDevice::Stereo, 0));
        EXPECT_EQ(Input().channel, 1);
    }
}

// ---- Output Selection --------------------------------------------------------------------

class OutputPageTest : public PageTest {
  protected:
    using Page = CWB_PPAGE_OutputDevice;

    DeviceSelection& Output() { return bird.Settings().Output(); }
    void StorePlayer() {
        // Needs a loaded catalogue, like Store in the input tests. No channel is set, as the
        // output tests read none.
        IoModule* module = catalogue.FindModuleById(ModuleIdFromText(fixture::kGoodModuleId));
        ASSERT_NE(module, nullptr);
        Output().SetModule(module);
        Output().SetDevice(module->FindOutputDevice(GoodDeviceId(GoodDevice::Player, 0)));
    }
    void Open() {
        page = std::make_unique<Page>(services, bird, catalogue);
        ShowPage(*page);
    }
    // The result is in button order, left, center, right, which is not the order of the stored
    // values 0, 2, 1. Reading all three also shows the state where none is checked.
    std::vector<bool> Panning() {
        std::vector<bool> checked;
        for (int id : {Page::kPanLeft, Page::kPanCenter, Page::kPanRight})
            checked.push_back(ItemOf<QRadioButton>(*page, id)->isChecked());
        return checked;
    }
    // Returns the text rather than a number so that an empty edit can be told from "0".
    std::string Gain() { return ItemOf<QLineEdit>(*page, Page::kGainEdit)->text().toStdString(); }
    std::string SoundFile() {
        return ItemOf<QLabel>(*page, Page::kSoundFileLabel)->text().toStdString();
    }

    std::unique_ptr<Page> page;
};

TEST_F(OutputPageTest, TheRefillStepsShowTheStoredSelectionAndSettings) {
    LoadModules();
    StorePlayer();
    bird.SetStringValue(StringValueId::OutputFilePath, "/songs/a.wav");
    bird.SetLongValue(LongValueId::OutputVolume, -300);
    bird.SetLongValue(LongValueId::OutputPan, 0);
    Open();
    EXPECT_EQ(Items(page->Item(Page::kModuleList)), std::vector<std::string>{kGoodName});
    EXPECT_EQ(SelectedRow(page->Item(Page::kModuleList)), 0);
    EXPECT_EQ(Items(page->Item(Page::kDeviceList)), std::vector<std::string>{"Player"});
    EXPECT_EQ(SelectedRow(page->Item(Page::kDeviceList)), 0);
    // An output format is listed by its name alone, without the kind prefix that the input page
    // puts in front.
    EXPECT_EQ(Items(page->Item(Page::kFormatList)), std::vector<std::string>{"wav file"});
    EXPECT_EQ(SelectedRow(page->Item(Page::kFormatList)), 0);
    EXPECT_EQ(Panning(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Gain(), "-300");
    EXPECT_EQ(SoundFile(), "/songs/a.wav");
}

TEST_F(OutputPageTest, PanningMapsLeftTo0CenterTo2AndRightTo1) {
    struct Row {
        int32_t stored;
        std::vector<bool> checked;  // Left, Center, Right
    };
    // The values 5 and -1 match no button and leave all three unchecked rather than falling back
    // to one.
    const Row rows[] = {{0, {true, false, false}},
                        {1, {false, false, true}},
                        {2, {false, true, false}},
                        {5, {false, false, false}},
                        {-1, {false, false, false}}};
    for (const Row& row : rows) {
        bird.SetLongValue(LongValueId::OutputPan, row.stored);
        Open();
        EXPECT_EQ(Panning(), row.checked) << row.stored;
    }
    struct Click_ {
        int button;
        int32_t pan;
    };
    // The page still open here is the one for the stored -1, so no button is checked at the start
    // and each click changes the checked button.
    const Click_ clicks[] = {{Page::kPanRight, 1}, {Page::kPanLeft, 0}, {Page::kPanCenter, 2}};
    for (const Click_& click : clicks) {
        Click(page->Item(click.button));
        EXPECT_EQ(bird.GetLongValue(LongValueId::OutputPan), click.pan) << click.button;
    }
}

TEST_F(OutputPageTest, TheGainTakesMinusAndClampsToSilence) {
    Open();
    EXPECT_EQ(Gain(), "0");
    // Each prefix up to "-2000" lies within -10000 to 0, so only the last digit takes the value
    // out of range and there is a single beep. The edit and the stored volume are both set to the
    // limit.
    TypeOver(page->Item(Page::kGainEdit), "-20000");
    EXPECT_EQ(Gain(), "-10000");
    EXPECT_EQ(bird.GetLongValue(LongValueId::OutputVolume), -10000);
    EXPECT_EQ(services.beeps, 1);
    // The maximum is 0, so 5 is clamped down to it. The beep counter is not reset, hence 2 below.
    TypeOver(page->Item(Page::kGainEdit), "5");
    EXPECT_EQ(Gain(), "0");
    EXPECT_EQ(bird.GetLongValue(LongValueId::OutputVolume), 0);
    EXPECT_EQ(services.beeps, 2);

    // One below the minimum. A value already stored out of range is neither clamped nor shown when
    // the page opens, unlike one that is typed.
    bird.SetLongValue(LongValueId::OutputVolume, -10001);
    Open();
    EXPECT_EQ(Gain(), "");
    EXPECT_EQ(bird.GetLongValue(LongValueId::OutputVolume), -10001);
}

TEST_F(OutputPageTest, TheSoundFileIsChosenWithAWavFilterAndACancelKeepsIt) {
    Open();
    EXPECT_EQ(SoundFile(), "");
    struct Row {
        const char* answer;  // "" cancels
        const char* stored;
    };
    // The order matters: the cancelled request comes second and must find the path stored by the
    // first.
    const Row rows[] = {{"/songs/dawn.wav", "/songs/dawn.wav"}, {"", "/songs/dawn.wav"}};
    for (const Row& row : rows) {
        services.fileAnswer = row.answer;
        Click(page->Item(Page::kSoundFileButton));
        EXPECT_EQ(bird.GetStringValue(StringValueId::OutputFilePath), row.stored);
        EXPECT_EQ(SoundFile(), row.stored);
    }
    ASSERT_EQ(services.fileRequests.size(), 2u);
    EXPECT_FALSE(services.fileRequests[0].save);
    EXPECT_EQ(services.fileRequests[0].defaultExtension, "");
    EXPECT_EQ(services.fileRequests[0].filter, "WAV Files (*.wav)|*.wav|All Files (*.*)|*.*||");

    // A path longer than the bird keeps is shown as kept.
    services.fileAnswer = "/" + std::string(600, 'x') + ".wav";
    Click(page->Item(Page::kSoundFileButton));
    // The answer is 1 + 600 + 4 = 605 characters and the bird keeps 511, so the label must show
    // the bird's value and not the dialog's answer.
    EXPECT_EQ(SoundFile().size(), 511u);
    EXPECT_EQ(SoundFile(), bird.GetStringValue(StringValueId::OutputFilePath));
}

TEST_F(OutputPageTest, ClearSelectionsShowsTheClearedState) {
    LoadModules();
    StorePlayer();
    bird.SetStringValue(StringValueId::OutputFilePath, "/songs/a.wav");
    bird.SetLongValue(LongValueId::OutputVolume, -300);
    // Path, volume and pan are all given values that differ from the cleared ones, so each reset
    // is visible below.
    bird.SetLongValue(LongValueId::OutputPan, 1);
    Open();
    Click(page->Item(Page::kClearButton));
    EXPECT_EQ(Items(page->Item(Page::kModuleList)), std::vector<std::string>{kGoodName});
    EXPECT_EQ(SelectedRow(page->Item(Page::kModuleList)), -1);
    EXPECT_EQ(Items(page->Item(Page::kDeviceList)), std::vector<std::string>{});
    EXPECT_EQ(Items(page->Item(Page::kFormatList)), std::vector<std::string>{});
    // Clearing sets the pan to 2, which is the center button, and not to 0, which would be left.
    EXPECT_EQ(Panning(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Gain(), "0");
    EXPECT_EQ(SoundFile(), "");
    EXPECT_EQ(bird.GetLongValue(LongValueId::OutputPan), 2);
    EXPECT_EQ(bird.GetLongValue(LongValueId::OutputVolume), 0);
    EXPECT_EQ(bird.GetStringValue(StringValueId::OutputFilePath), "");
}

TEST_F(OutputPageTest, OnlyFilePlayerFormatsAreOffered) {
    struct Row {
        const char* formats;
        std::vector<std::string> listed;
    };
    // Only entries whose first field is 4 are listed. "any player" has 24 and 8000 where the input
    // page would want other values, so those fields do not restrict an output.
    const Row rows[] = {
        {"0:16:44100:0:1:raw;1:16:44100:0:2:pcm;2:16:44100:16:1:mono;3:16:44100:0:1:own", {}},
        {"2:16:44100:0:1:pcm;4:24:8000:0:1:any player;4:16:44100:0:1:player",
         {"any player", "player"}},
    };
    for (const Row& row : rows) {
        catalogue.UnloadAll();
        fixture::GoodModuleConfig config;
        config.formats = row.formats;
        fixture::ModuleFolder own;
        own.InstallGood(config);
        catalogue.LoadFrom(own.Base());
        Open();
        // The format list is filled by choosing a device, and the device list by choosing a
        // module, so both choices are needed in this order.
        Choose(page->Item(Page::kModuleList), 0);
        Choose(page->Item(Page::kDeviceList), 0);
        EXPECT_EQ(Items(page->Item(Page::kFormatList)), row.listed) << row.formats;
        if (!row.listed.empty()) {
            // Row 1 is "player", the third entry of the string, so index 2 is stored: the skipped
            // "pcm" entry still counts.
            Choose(page->Item(Page::kFormatList), 1);
            EXPECT_EQ(Output().format.formatIndex, 2);
        }
        // The page goes first, then the modules it lists, and both before the local folder they
        // were loaded from is destroyed at the end of the pass.
        page.reset();
        catalogue.UnloadAll();
    }
}

}  // namespace
}  // namespace warblex::testing
