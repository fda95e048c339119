// The identification, peak detection, display and file paths pages as a person uses them:
// what each shows when it opens, what each action stores, and what each refuses.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>
#include <string>
#include <vector>

#include "fake_links.h"
#include "sheets/displays_page.h"
#include "sheets/file_io_paths_page.h"
#include "sheets/ident_and_mode_page.h"
#include "sheets/peak_detection_page.h"
#include "tests/sheets/page_fixture.h"

namespace warblex::testing {
namespace {

// ---- Identification and Mode -------------------------------------------------------------

class IdentAndModePageTest : public PageTest {
  protected:
    using Page = CWB_PPAGE_IdentAndMode;

    // A bird registered after the page's own, with a name and an identity.
    Bird& Other(const std::string& name, const std::string& identity) {
        // The vector owns the birds through pointers, so a reference returned earlier stays valid
        // when the vector grows. The order of the calls matters: the master list shows the birds
        // in the order they were made.
        others.push_back(std::make_unique<Bird>());
        others.back()->SetStringValue(StringValueId::Name, name);
        others.back()->SetStringValue(StringValueId::Identity, identity);
        return *others.back();
    }
    void Open() {
        // The new page is constructed before the assignment destroys the previous one, so a test
        // that calls Open in a loop briefly has two pages on the same bird.
        page = std::make_unique<Page>(services, bird, registry);
        ShowPage(*page);
    }
    QComboBox* Masters() { return ItemOf<QComboBox>(*page, Page::kMasterList); }

    std::vector<std::unique_ptr<Bird>> others;
    // Declared after others, so the page is destroyed before those birds, and both go before the
    // services and the bird of the base class. TearDown runs earlier still, with the page in
    // existence.
    std::unique_ptr<Page> page;
};

// Identities need not be unique. The rows are Finch 0, Jay 1 and Lark 2; Jay and Lark both carry
// M-1, and the expected selection is 2, the last match. The page's own bird is not offered as its
// own master.
TEST_F(IdentAndModePageTest, TheLaterOfTwoBirdsWithTheMastersIdentityIsSelected) {
    Other("Finch", "F-1");
    Other("Jay", "M-1");
    Other("Lark", "M-1");
    bird.SetStringValue(StringValueId::MasterIdentity, "M-1");
    bird.Settings().WriteModeDirectly(BirdMode::Slave);
    // Attached after the settings are prepared, so that the log holds just what the page itself
    // sets.
    WatchSets();
    Open();
    EXPECT_EQ(Items(Masters()), (std::vector<std::string>{"Finch", "Jay", "Lark"}));
    EXPECT_EQ(SelectedRow(Masters()), 2);
    EXPECT_TRUE(Masters()->isEnabled());
    // Opening the page wrote nothing back.
    EXPECT_EQ(log.sets, std::vector<std::string>{});

    Choose(Masters(), 0);
    EXPECT_EQ(bird.GetStringValue(StringValueId::MasterIdentity), "F-1");
}

// A selected row of -1 means no selection. The stored master identity must survive opening in each
// case, even when no row matches it, so that a master which is registered later can still be found
// by it.
TEST_F(IdentAndModePageTest, WhatTheMasterListShowsFollowsSlaveAndTheStoredIdentity) {
    struct Row {
        const char* name;
        bool slave;
        const char* master;
        bool withOthers;
        bool enabled;
        int selected;
    };
    const Row rows[] = {
        {"a bird that is no slave has the list disabled", false, "M-1", true, false, -1},
        {"a master that is not registered selects nothing", true, "GONE", true, true, -1},
        {"with no other bird the list is empty", true, "M-1", false, true, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Destroys the bird of the previous row, which takes it out of the registry. Otherwise the
        // list would grow from pass to pass and the count below would be wrong.
        others.clear();
        if (row.withOthers)
            Other("Jay", "M-1");
        // Writes the whole mode, so 0 also clears the Slave bit that an earlier row may have left.
        bird.Settings().WriteModeDirectly(row.slave ? BirdMode::Slave : 0);
        bird.SetStringValue(StringValueId::MasterIdentity, row.master);
        Open();
        EXPECT_EQ(Masters()->isEnabled(), row.enabled);
        EXPECT_EQ(SelectedRow(Masters()), row.selected);
        EXPECT_EQ(Masters()->count(), row.withOthers ? 1 : 0);
        EXPECT_EQ(bird.GetStringValue(StringValueId::MasterIdentity), row.master);
    }
}

// Mode is a bit mask: Active is 1, Monitor Only 2, Direct Recording 4 and Slave 8. A click may
// change its own bit and no other, which the extra 16 checks: it has no box on the page and must
// come through each click.
TEST_F(IdentAndModePageTest, TheBoxesWriteTheirModeBitsWithoutTellingListeners) {
    Other("Jay", "M-1");
    bird.SetStringValue(StringValueId::MasterIdentity, "M-1");
    bird.Settings().WriteModeDirectly(BirdMode::Slave | 16);  // a bit the page does not show
    WatchSets();
    Open();
    EXPECT_TRUE(ItemOf<QCheckBox>(*page, Page::kSlaveCheck)->isChecked());
    EXPECT_FALSE(ItemOf<QCheckBox>(*page, Page::kActiveCheck)->isChecked());
    struct Row {
        int box;
        int32_t mode;  // afterwards
    };
    // The clicks add up, so the order of the rows matters. The mode starts at 8 + 16 = 24 and goes
    // to 25, 27 and 31; the second click on Active takes 1 away for 30, and the click on Slave
    // takes 8 away for 22.
    const Row rows[] = {
        {Page::kActiveCheck, 1 | 8 | 16},
        {Page::kMonitorOnlyCheck, 1 | 2 | 8 | 16},
        {Page::kDirectRecordingCheck, 1 | 2 | 4 | 8 | 16},
        {Page::kActiveCheck, 2 | 4 | 8 | 16},
        {Page::kSlaveCheck, 2 | 4 | 16},
    };
    for (const Row& row : rows) {
        Click(page->Item(row.box));
        EXPECT_EQ(bird.GetLongValue(LongValueId::Mode), row.mode) << row.box;
    }
    // Clearing Slave disables the master list and keeps the master identity.
    EXPECT_FALSE(Masters()->isEnabled());
    EXPECT_EQ(bird.GetStringValue(StringValueId::MasterIdentity), "M-1");
    // Setting Slave again enables the list on the open page, without a new Open.
    Click(page->Item(Page::kSlaveCheck));
    EXPECT_TRUE(Masters()->isEnabled());
    // Six clicks have changed the mode by now, yet the listener saw none of them: the boxes write
    // the mode directly, past OnSetLong.
    EXPECT_EQ(log.sets, std::vector<std::string>{});
}

// TypeOver replaces the text one key at a time, so the panel must hear of the name four times for
// "Wren", starting with "W". The old name is not reported as emptied in between.
TEST_F(IdentAndModePageTest, EveryKeystrokeRewritesTheIdentityAndTheNameAndItsLabel) {
    FakePanel panel;
    bird.SetPanel(&panel);
    Open();
    TypeOver(page->Item(Page::kNameEdit), "Wren");
    EXPECT_EQ(panel.calls,
              (std::vector<std::string>{"name W", "name Wr", "name Wre", "name Wren"}));
    EXPECT_EQ(bird.GetStringValue(StringValueId::Name), "Wren");
    TypeOver(page->Item(Page::kIdentityEdit), "ID-7");
    EXPECT_EQ(bird.GetStringValue(StringValueId::Identity), "ID-7");
    Erase(page->Item(Page::kIdentityEdit));
    EXPECT_EQ(bird.GetStringValue(StringValueId::Identity), "");
    // The panel is a local and the bird a member of the fixture, so the bird would otherwise keep
    // a pointer to a destroyed panel.
    bird.SetPanel(nullptr);
}

// The rows of the list outlive the birds they were made from. Choosing row 1 after Lark is gone
// must still store L-1, so the page has to keep the identity itself and must not reach for the
// bird at that moment.
TEST_F(IdentAndModePageTest, ChoosingABirdDestroyedSinceStoresItsIdentityOnly) {
    Other("Jay", "M-1");
    Other("Lark", "L-1");
    bird.Settings().WriteModeDirectly(BirdMode::Slave);
    Open();
    others.clear();  // both birds go away while the page is open
    Choose(Masters(), 1);
    EXPECT_EQ(bird.GetStringValue(StringValueId::MasterIdentity), "L-1");
}

// The limit is 120 seconds of 44100 samples each: 120 * 44100 = 5292000. A value above it is
// replaced by the limit, in the edit as well as in the setting, with one beep.
TEST_F(IdentAndModePageTest, ThePreBufferRangeEndsAt120Seconds) {
    struct Row {
        const char* typed;
        const char* text;
        int32_t stored;
        int beeps;
    };
    // Keys arrive singly. For 5292001 the text up to 529200 is in range, and the last digit alone
    // goes over, hence one beep. For -1 the minus sign does not survive, while the digit after it
    // is kept as 1. The last row shows that the edit still takes an ordinary value afterwards.
    const Row rows[] = {
        {"5292000", "5292000", 5292000, 0},
        {"5292001", "5292000", 5292000, 1},
        {"-1", "1", 1, 1},
        {"44100", "44100", 44100, 0},
    };
    Open();
    EXPECT_EQ(ItemOf<QLineEdit>(*page, Page::kPreBufferEdit)->text(), "0");
    for (const Row& row : rows) {
        // Reset on each pass, because the services count beeps for the whole test.
        services.beeps = 0;
        TypeOver(page->Item(Page::kPreBufferEdit), row.typed);
        EXPECT_EQ(ItemOf<QLineEdit>(*page, Page::kPreBufferEdit)->text().toStdString(), row.text);
        EXPECT_EQ(bird.GetLongValue(LongValueId::PreBufferSamples), row.stored) << row.typed;
        EXPECT_EQ(services.beeps, row.beeps) << row.typed;
    }
}

// ---- Peak Detection ----------------------------------------------------------------------

class PeakDetectionPageTest : public PageTest {
  protected:
    using Page = CWB_PPAGE_PeakDetection;
    void Open() {
        page = std::make_unique<Page>(services, bird);
        ShowPage(*page);
    }
    std::string Text(int id) { return ItemOf<QLineEdit>(*page, id)->text().toStdString(); }
    std::unique_ptr<Page> page;
};

// Covers both directions for each edit: what a fresh bird shows, and which setting id and value
// reach the listener. The duration is typed in seconds and stored in thousandths, so 36 arrives as
// 36000. The gain is logged through std::to_string, which prints 12.5 with six decimals.
TEST_F(PeakDetectionPageTest, EachPairShowsItsSettingAndStoresWhatIsTyped) {
    WatchSets();
    Open();
    EXPECT_EQ(log.sets, std::vector<std::string>{});
    struct Row {
        int edit;
        const char* shown;  // for a fresh bird
        const char* typed;
        const char* set;  // what reaches the settings
    };
    const Row rows[] = {
        {Page::kThresholdEdit, "30000", "123", "long 2 123"},
        {Page::kDurationEdit, "1", "36", "long 3 36000"},
        {Page::kComparatorEdit, "500", "77", "long 7 77"},
        {Page::kCutOffEdit, "5000", "2500", "long 6 2500"},
        {Page::kGainEdit, "1.000000", "12.5", "float 0 12.500000"},
        {Page::kCounterTriggerEdit, "0", "1000000", "long 11 1000000"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Text(row.edit), row.shown) << row.edit;
        log.sets.clear();
        TypeOver(page->Item(row.edit), row.typed);
        // Fatal, because calling back() on an empty vector in the next check would be undefined.
        ASSERT_FALSE(log.sets.empty()) << row.edit;
        // Looks at the last set alone, since the keystrokes before it may store values of their
        // own, such as 1 and 12 on the way to 123.
        EXPECT_EQ(log.sets.back(), row.set) << row.edit;
    }
    EXPECT_EQ(services.beeps, 0);
}

// The setting counts thousandths of a second, and the edit shows the whole seconds in it: 1500 /
// 1000 gives 1. Opening must leave the 1500 alone; the fraction is lost when somebody edits the
// value.
TEST_F(PeakDetectionPageTest, DurationsAreShownAndStoredInWholeSeconds) {
    bird.SetLongValue(LongValueId::PeakRecordDuration, 1500);
    Open();
    EXPECT_EQ(Text(Page::kDurationEdit), "1");
    EXPECT_EQ(bird.GetLongValue(LongValueId::PeakRecordDuration), 1500);
    struct Row {
        const char* typed;  // "" erases the text
        const char* text;
        int32_t stored;
        int beeps;
    };
    // The range is 1 to 3600 seconds. Both 0 and an erased text fall back to the lower end, 1000
    // as stored, with a beep. In 3601 the digits up to 360 pass and the last one goes over, so
    // 3600 remains.
    const Row rows[] = {
        {"2", "2", 2000, 0},          {"0", "1", 1000, 1},          {"", "1", 1000, 1},
        {"3600", "3600", 3600000, 0}, {"3601", "3600", 3600000, 1},
    };
    for (const Row& row : rows) {
        services.beeps = 0;
        if (*row.typed == '\0')
            Erase(page->Item(Page::kDurationEdit));
        else
            TypeOver(page->Item(Page::kDurationEdit), row.typed);
        EXPECT_EQ(Text(Page::kDurationEdit), row.text) << row.typed;
        EXPECT_EQ(bird.GetLongValue(LongValueId::PeakRecordDuration), row.stored) << row.typed;
        EXPECT_EQ(services.beeps, row.beeps) << row.typed;
    }
}

TEST_F(PeakDetectionPageTest, TheGainHasSixDecimalsAndItsRange) {
    Open();
    EXPECT_EQ(Text(Page::kGainEdit), "1.000000");
    Erase(page->Item(Page::kGainEdit));
    EXPECT_EQ(Text(Page::kGainEdit), "0.500000");
    EXPECT_FLOAT_EQ(bird.GetFloatValue(FloatValueId::PeakGain), 0.5f);
    EXPECT_EQ(services.beeps, 1);
    // Pasted rather than typed, so that the edit gets the text as a whole and not first 1, then 1e
    // and so on. The number is too large for a float or a double and must end at the upper limit,
    // 50.
    PasteOver(page->Item(Page::kGainEdit), "1e999");
    EXPECT_EQ(Text(Page::kGainEdit), "50.000000");
    EXPECT_FLOAT_EQ(bird.GetFloatValue(FloatValueId::PeakGain), 50.0f);
    // A NaN compares false with both ends of the range, so simple limit checks would let it
    // through. It must end at the lower limit instead.
    PasteOver(page->Item(Page::kGainEdit), "nan");
    EXPECT_EQ(Text(Page::kGainEdit), "0.500000");
    EXPECT_FLOAT_EQ(bird.GetFloatValue(FloatValueId::PeakGain), 0.5f);
    // The count is not reset in this test: one beep for the erased text and one for each of the
    // two pastes.
    EXPECT_EQ(services.beeps, 3);
}

// Stored values are treated unlike typed ones: an edit whose setting is out of range stays empty,
// rather than showing the nearest limit. The comparator is left in range to show that the other
// edits are filled as usual, and the stored 70000 must still be there afterwards.
TEST_F(PeakDetectionPageTest, StoredValuesOutsideTheRangesLeaveTheirEditsEmpty) {
    bird.SetLongValue(LongValueId::PeakThreshold, 70000);
    bird.SetLongValue(LongValueId::RecordingCutOff, -1);
    bird.SetFloatValue(FloatValueId::PeakGain, 0.25f);
    WatchSets();
    Open();
    EXPECT_EQ(Text(Page::kThresholdEdit), "");
    EXPECT_EQ(Text(Page::kCutOffEdit), "");
    EXPECT_EQ(Text(Page::kGainEdit), "");
    EXPECT_EQ(Text(Page::kComparatorEdit), "500");
    EXPECT_EQ(log.sets, std::vector<std::string>{});
    EXPECT_EQ(bird.GetLongValue(LongValueId::PeakThreshold), 70000);
}

TEST_F(PeakDetectionPageTest, TheFilterBoxWritesItsSettingWithoutTellingListeners) {
    // Gives the box a known start, unchecked, so that the first click must store 1 and the second
    // 0.
    bird.Settings().WriteHighPassFilterDirectly(0);
    WatchSets();
    Open();
    auto* box = ItemOf<QCheckBox>(*page, Page::kHighPassCheck);
    EXPECT_FALSE(box->isChecked());
    Click(box);
    EXPECT_EQ(bird.GetLongValue(LongValueId::HighPassFilter), 1);
    Click(box);
    EXPECT_EQ(bird.GetLongValue(LongValueId::HighPassFilter), 0);
    EXPECT_EQ(log.sets, std::vector<std::string>{});
}

// ---- Display -----------------------------------------------------------------------------

class DisplaysPageTest : public PageTest {
  protected:
    using Page = CWB_PPAGE_Displays;
    void Open() {
        page = std::make_unique<Page>(services, bird);
        ShowPage(*page);
    }
    // Takes both ends as included and needs the ids between them to run without a gap, each
    // belonging to a radio button.
    std::vector<bool> Checked(int first, int last) {
        std::vector<bool> checked;
        for (int id = first; id <= last; ++id)
            checked.push_back(ItemOf<QRadioButton>(*page, id)->isChecked());
        return checked;
    }
    std::unique_ptr<Page> page;
};

// The stored mode is the button's distance from the first of its group: 243 - 240 = 3 and 247 -
// 244 = 3. Reordering the buttons would therefore change the meaning of settings already stored.
// The Visualization pair counts from 1 instead, with the scrolling waveform as 1 and the waveform
// plot as 2.
TEST_F(DisplaysPageTest, TheModeNumbersFollowTheButtonOrder) {
    WatchSets();
    Open();
    EXPECT_EQ(log.sets, std::vector<std::string>{});
    struct Row {
        int button;
        const char* caption;
        int32_t id;
        int32_t mode;
    };
    const Row rows[] = {
        {243, "Visualization only", LongValueId::DisplayWhenMonitoring, 3},
        {240, "None", LongValueId::DisplayWhenMonitoring, 0},
        {242, "Visualization With Statistics", LongValueId::DisplayWhenMonitoring, 2},
        {241, "Visualization With Statistics and Variables", LongValueId::DisplayWhenMonitoring, 1},
        {244, "None", LongValueId::DisplayWhenRecording, 0},
        {247, "Visualization only", LongValueId::DisplayWhenRecording, 3},
        {245, "Visualization With Statistics and Variables", LongValueId::DisplayWhenRecording, 1},
        {246, "Visualization With Statistics", LongValueId::DisplayWhenRecording, 2},
    };
    for (const Row& row : rows) {
        auto* button = ItemOf<QRadioButton>(*page, row.button);
        EXPECT_EQ(button->text().toStdString(), row.caption);
        Click(button);
        EXPECT_EQ(bird.GetLongValue(row.id), row.mode) << row.button;
        EXPECT_TRUE(button->isChecked());
    }
    // The two groups are apart: the last click of each stays checked.
    EXPECT_EQ(Checked(240, 243), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(Checked(244, 247), (std::vector<bool>{false, false, true, false}));
    Click(page->Item(Page::kWaveformPlot));
    EXPECT_EQ(bird.GetLongValue(LongValueId::Visualization), 2);
    Click(page->Item(Page::kScrollingWaveform));
    EXPECT_EQ(bird.GetLongValue(LongValueId::Visualization), 1);
}

TEST_F(DisplaysPageTest, StoredValuesOutsideTheButtonsCheckNone) {
    struct Row {
        int32_t monitoring, recording, kind;
        std::vector<bool> monitoringChecked, recordingChecked, kindChecked;
    };
    // The bad values are ones that simple addition would turn into a wrong button: 240 + 7 is 247
    // and 244 - 1 is 243, each a button of the other group. 240 + INT32_MAX does not fit in 32
    // bits, so the range has to be checked before adding. For the kind, 0 and 3 lie just outside 1
    // and 2.
    const Row rows[] = {
        {1, 2, 1, {false, true, false, false}, {false, false, true, false}, {true, false}},
        {7, -1, 0, {false, false, false, false}, {false, false, false, false}, {false, false}},
        {INT32_MAX,
         4,
         3,
         {false, false, false, false},
         {false, false, false, false},
         {false, false}},
    };
    for (const Row& row : rows) {
        bird.SetLongValue(LongValueId::DisplayWhenMonitoring, row.monitoring);
        bird.SetLongValue(LongValueId::DisplayWhenRecording, row.recording);
        bird.SetLongValue(LongValueId::Visualization, row.kind);
        Open();
        EXPECT_EQ(Checked(240, 243), row.monitoringChecked) << row.monitoring;
        EXPECT_EQ(Checked(244, 247), row.recordingChecked) << row.recording;
        EXPECT_EQ(Checked(Page::kScrollingWaveform, Page::kWaveformPlot), row.kindChecked);
        // Leaving the buttons unchecked must not replace the odd value in the settings.
        EXPECT_EQ(bird.GetLongValue(LongValueId::Visualization), row.kind);
    }
}

TEST_F(DisplaysPageTest, SamplesPerPixelStayWithin1To6000) {
    Open();
    EXPECT_EQ(ItemOf<QLineEdit>(*page, Page::kSamplesPerPixelEdit)->text(), "500");
    TypeOver(page->Item(Page::kSamplesPerPixelEdit), "0");
    EXPECT_EQ(ItemOf<QLineEdit>(*page, Page::kSamplesPerPixelEdit)->text(), "1");
    EXPECT_EQ(bird.GetLongValue(LongValueId::SamplesPerPixel), 1);
    EXPECT_EQ(services.beeps, 1);
    TypeOver(page->Item(Page::kSamplesPerPixelEdit), "6000");
    EXPECT_EQ(bird.GetLongValue(LongValueId::SamplesPerPixel), 6000);
    // Still the one beep from the 0: 6, 60, 600 and 6000 are all in range, the upper end included.
    EXPECT_EQ(services.beeps, 1);
}

// ---- File IO Paths -----------------------------------------------------------------------

class FileIOPathsPageTest : public PageTest {
  protected:
    using Page = CWB_PPAGE_FileIOPaths;
    void Open() {
        page = std::make_unique<Page>(services, bird, registry);
        ShowPage(*page);
    }
    std::string Label(int id) { return ItemOf<QLabel>(*page, id)->text().toStdString(); }
    std::unique_ptr<Page> page;
};

TEST_F(FileIOPathsPageTest, APickedFolderIsStoredAndShownAndACancelChangesNothing) {
    bird.SetStringValue(StringValueId::TempPath, "/old/temp");
    bird.SetStringValue(StringValueId::CompletedPath, "/old/done");
    Open();
    EXPECT_EQ(Label(Page::kTempLabel), "/old/temp");
    EXPECT_EQ(Label(Page::kCompletedLabel), "/old/done");
    struct Row {
        int button;
        const char* answer;  // "" cancels
        const char* title;
        int32_t id;
        int label;
        const char* stored;
    };
    // The rows build on each other. Each cancel follows a successful pick with the same button, so
    // the setting and the label must still hold the folder picked in the row before.
    const Row rows[] = {
        {Page::kTempButton, "/data/temp", "Pick Temp Path", StringValueId::TempPath,
         Page::kTempLabel, "/data/temp"},
        {Page::kTempButton, "", "Pick Temp Path", StringValueId::TempPath, Page::kTempLabel,
         "/data/temp"},
        {Page::kCompletedButton, "/data/wav", "Pick Completed Wav Path",
         StringValueId::CompletedPath, Page::kCompletedLabel, "/data/wav"},
        {Page::kCompletedButton, "", "Pick Completed Wav Path", StringValueId::CompletedPath,
         Page::kCompletedLabel, "/data/wav"},
    };
    for (const Row& row : rows) {
        // Emptied before each click, so that the comparison below proves one folder dialog per
        // click, with the right title.
        services.folderTitles.clear();
        services.folderAnswer = row.answer;
        Click(page->Item(row.button));
        EXPECT_EQ(services.folderTitles, std::vector<std::string>{row.title});
        EXPECT_EQ(bird.GetStringValue(row.id), row.stored);
        EXPECT_EQ(Label(row.label), row.stored);
    }
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(FileIOPathsPageTest, CopyingGivesEveryBirdThisBirdsStoredPaths) {
    struct Row {
        int others;
        const char* temp;
        const char* completed;
    };
    const Row rows[] = {
        {2, "/rig/temp", "/rig/done"}, {0, "/solo/temp", "/solo/done"}, {1, "", ""}};
    for (const Row& row : rows) {
        // Local to the pass, so these birds leave the registry before the next row counts it. The
        // page of this pass stays open until the next Open replaces it.
        std::vector<std::unique_ptr<Bird>> others;
        for (int i = 0; i < row.others; ++i) {
            others.push_back(std::make_unique<Bird>());
            // A path that differs from the one to be copied, so that a copy which did nothing
            // would be noticed.
            others.back()->SetStringValue(StringValueId::TempPath, "/elsewhere");
        }
        bird.SetStringValue(StringValueId::TempPath, row.temp);
        bird.SetStringValue(StringValueId::CompletedPath, row.completed);
        services.messages.clear();
        Open();
        Click(page->Item(Page::kCopyButton));
        EXPECT_EQ(services.messages, std::vector<std::string>{"Paths Copied"});
        // ListAll includes the page's own bird, whose paths must come through the copy unchanged.
        for (Bird* each : registry.ListAll()) {
            EXPECT_EQ(each->GetStringValue(StringValueId::TempPath), row.temp);
            EXPECT_EQ(each->GetStringValue(StringValueId::CompletedPath), row.completed);
        }
        // The registry is shared by the whole process, so this also fails if a bird from elsewhere
        // is still registered. The 1 is the page's own bird.
        EXPECT_EQ(registry.ListAll().size(), static_cast<size_t>(row.others + 1));
    }
}

}  // namespace
}  // namespace warblex::testing
