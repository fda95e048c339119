// The edge cases of the value edit and slider as a person meets them on the six-page sheet:
// every row opens the sheet, acts on one page, reads the page back and closes the sheet with
// Cancel, which keeps what was changed.
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <functional>
#include <string>

#include "sheets/configuration_sheets.h"
#include "sheets/displays_page.h"
#include "sheets/ident_and_mode_page.h"
#include "sheets/output_device_page.h"
#include "sheets/peak_detection_page.h"
#include "tests/sheets/page_fixture.h"

namespace warblex::testing {
namespace {

using Ident = CWB_PPAGE_IdentAndMode;
using Peak = CWB_PPAGE_PeakDetection;
using Display = CWB_PPAGE_Displays;
using Output = CWB_PPAGE_OutputDevice;

// The tabs of the six-page sheet.
enum Tab { kIdentTab = 0, kPeakTab = 1, kDisplayTab = 2, kInputTab = 3, kOutputTab = 4 };

// What a row does to its control once its tab is shown. None checks what opening the sheet alone
// displays, and Key sends one key press.
enum class Act { None, TypeOver, Paste, Drag, Key };

// What the bird holds afterwards.
struct Stored {
    // Selects the getter that is used with `id` and whether `number` or `text` is compared,
    // because the id alone is a plain integer that does not tell the type.
    enum Kind { Long, Float, String } kind;
    int32_t id;
    // Holds both whole and real expectations; a real one is narrowed to float before it is
    // compared.
    double number = 0.0;
    const char* text = "";
};

// The rows below are filled by position, so a field that is added, removed or moved here has to be
// changed in each row as well.
struct EdgeCase {
    const char* name;
    std::function<void(Bird&)> before;  // the bird's values before the sheet opens
    int tab;
    Act act;
    // When this is a slider, `edit` names the edit beside it, so a row can check whether moving
    // the thumb also changed the text.
    int control;   // the edit or slider acted on
    // Typing is filtered by character, pasting is not. "-5" typed into the threshold, whose
    // minimum is 0, loses its minus and leaves "5" with one beep, while a pasted "12ab" stays as
    // it is and stores its leading number, 12.
    QString with;  // typed or pasted text
    // The gain slider has positions 0 to 1000 spread over 0.5 to 50, so position 500 stands for
    // 0.5 + 0.5 * 49.5 = 25.25, shown with six decimals.
    int value;     // slider position to drag to, or key to press
    int edit;      // the edit read back
    const char* text;
    // May be in another unit than the edit: the record duration edit shows "1" where 1000 is
    // stored. Pasted "abc" reads as 0, is raised to the minimum of 1 and so stores 1000.
    Stored stored;
    // One for each refused character or clamped value. Typing "70000" beeps once, since "7" to
    // "7000" are within 65535 and only the last digit goes beyond it.
    int beeps;
    // The slider's range divided by the number of ticks, rounded down: 1 to 6000 in 10 ticks gives
    // 5999 / 10 = 599, and 0 to 65535 in 10 gives 6553.
    int tickFrequency;   // of `control` when it is a slider; -1 not checked
    // Can differ from the edit. Right moves the threshold thumb from 30000 to 30001 and End moves
    // the pre-buffer thumb to 5292000, yet text and stored value stay. Page Down moves by a fifth
    // of the range, 65535 / 5 = 13107, and there the edit follows to 43107. A stored 6001 samples
    // per pixel, one too many, leaves the thumb at the minimum, 1.
    int sliderPosition;  // of `control` when it is a slider; -1 not checked
};

class EdgeCaseTest : public PageTest {};

TEST_F(EdgeCaseTest, ValueEditsAndSlidersOnTheSixPageSheet) {
    // For rows that start from the values of a newly constructed Bird, such as a threshold of
    // 30000.
    const auto keep = [](Bird&) {};
    const EdgeCase rows[] = {
        {"a range 1 to 6000 in 10 ticks has a tick every 599",
         keep,
         kDisplayTab,
         Act::None,
         Display::kSamplesPerPixelSlider,
         "",
         0,
         Display::kSamplesPerPixelEdit,
         "500",
         {Stored::Long, LongValueId::SamplesPerPixel, 500},
         0,
         599,
         500},
        {"a range 0 to 1000000 in 30 ticks has a tick every 33333",
         keep,
         kPeakTab,
         Act::None,
         Peak::kCounterTriggerSlider,
         "",
         0,
         Peak::kCounterTriggerEdit,
         "0",
         {Stored::Long, LongValueId::PeakCounterTrigger, 0},
         0,
         33333,
         0},
        {"'-' is refused where the minimum is not negative",
         keep,
         kPeakTab,
         Act::TypeOver,
         Peak::kThresholdEdit,
         "-5",
         0,
         Peak::kThresholdEdit,
         "5",
         {Stored::Long, LongValueId::PeakThreshold, 5},
         1,
         -1,
         -1},
        {"'-' is taken where the minimum is negative",
         keep,
         kOutputTab,
         Act::TypeOver,
         Output::kGainEdit,
         "-500",
         0,
         Output::kGainEdit,
         "-500",
         {Stored::Long, LongValueId::OutputVolume, -500},
         0,
         -1,
         -1},
        {"a real takes digits, '.', 'e'",
         keep,
         kPeakTab,
         Act::TypeOver,
         Peak::kGainEdit,
         "2.5e1",
         0,
         Peak::kGainEdit,
         "2.5e1",
         {Stored::Float, FloatValueId::PeakGain, 25.0},
         0,
         -1,
         -1},
        {"a real takes 'E' and '-'",
         keep,
         kPeakTab,
         Act::TypeOver,
         Peak::kGainEdit,
         "5E-1",
         0,
         Peak::kGainEdit,
         "5E-1",
         {Stored::Float, FloatValueId::PeakGain, 0.5},
         0,
         -1,
         -1},
        {"a real refuses 'x'",
         keep,
         kPeakTab,
         Act::TypeOver,
         Peak::kGainEdit,
         "3x",
         0,
         Peak::kGainEdit,
         "3",
         {Stored::Float, FloatValueId::PeakGain, 3.0},
         1,
         -1,
         -1},
        {"a drag to 500 of 0.5 to 50 shows 25.250000",
         keep,
         kPeakTab,
         Act::Drag,
         Peak::kGainSlider,
         "",
         500,
         Peak::kGainEdit,
         "25.250000",
         {Stored::Float, FloatValueId::PeakGain, 25.25},
         0,
         100,
         500},
        {"a drag fully right shows the maximum",
         keep,
         kPeakTab,
         Act::Drag,
         Peak::kGainSlider,
         "",
         1000,
         Peak::kGainEdit,
         "50.000000",
         {Stored::Float, FloatValueId::PeakGain, 50.0},
         0,
         100,
         1000},
        {"an arrow key moves the thumb only",
         keep,
         kPeakTab,
         Act::Key,
         Peak::kThresholdSlider,
         "",
         Qt::Key_Right,
         Peak::kThresholdEdit,
         "30000",
         {Stored::Long, LongValueId::PeakThreshold, 30000},
         0,
         6553,
         30001},
        {"Home moves the thumb only",
         keep,
         kIdentTab,
         Act::Key,
         Ident::kPreBufferSlider,
         "",
         Qt::Key_End,
         Ident::kPreBufferEdit,
         "0",
         {Stored::Long, LongValueId::PreBufferSamples, 0},
         0,
         529200,
         5292000},
        {"Page Down shows the new position",
         keep,
         kPeakTab,
         Act::Key,
         Peak::kThresholdSlider,
         "",
         Qt::Key_PageDown,
         Peak::kThresholdEdit,
         "43107",
         {Stored::Long, LongValueId::PeakThreshold, 43107},
         0,
         6553,
         43107},
        {"a stored value one above the maximum leaves the edit empty",
         [](Bird& bird) { bird.SetLongValue(LongValueId::SamplesPerPixel, 6001); },
         kDisplayTab,
         Act::None,
         Display::kSamplesPerPixelSlider,
         "",
         0,
         Display::kSamplesPerPixelEdit,
         "",
         {Stored::Long, LongValueId::SamplesPerPixel, 6001},
         0,
         599,
         1},
        {"a typed value above the range is clamped with a beep",
         keep,
         kPeakTab,
         Act::TypeOver,
         Peak::kThresholdEdit,
         "70000",
         0,
         Peak::kThresholdEdit,
         "65535",
         {Stored::Long, LongValueId::PeakThreshold, 65535},
         1,
         -1,
         -1},
        {"pasted text is not filtered",
         keep,
         kPeakTab,
         Act::Paste,
         Peak::kThresholdEdit,
         "12ab",
         0,
         Peak::kThresholdEdit,
         "12ab",
         {Stored::Long, LongValueId::PeakThreshold, 12},
         0,
         -1,
         -1},
        {"pasted text is clamped",
         keep,
         kPeakTab,
         Act::Paste,
         Peak::kThresholdEdit,
         "99999",
         0,
         Peak::kThresholdEdit,
         "65535",
         {Stored::Long, LongValueId::PeakThreshold, 65535},
         1,
         -1,
         -1},
        {"pasted text that is no number reads as 0 and is clamped",
         keep,
         kPeakTab,
         Act::Paste,
         Peak::kDurationEdit,
         "abc",
         0,
         Peak::kDurationEdit,
         "1",
         {Stored::Long, LongValueId::PeakRecordDuration, 1000},
         1,
         -1,
         -1},
        {"Cancel keeps a name typed",
         keep,
         kIdentTab,
         Act::TypeOver,
         Ident::kNameEdit,
         "Wren",
         0,
         Ident::kNameEdit,
         "Wren",
         {Stored::String, StringValueId::Name, 0, "Wren"},
         0,
         -1,
         -1},
    };
    for (const EdgeCase& row : rows) {
        SCOPED_TRACE(row.name);
        // A new bird for each row, so no row sees what an earlier one stored.
        Bird edited;
        row.before(edited);
        // The services object is shared by all rows, so its counter has to start from 0 each time.
        services.beeps = 0;
        // Must be set before InvokeConfigureDlg is called, as the sheet exists only during that
        // call. The captures by reference are good for this pass alone; the next row assigns a new
        // callback.
        services.whileOpen = [&](dialogs::PropertySheet& sheet) {
            // A page is built when it is first shown, so its tab has to be clicked before its
            // window and items can be used.
            ClickTab(sheet, row.tab);
            dialogs::PropertyPage* page = sheet.GetPage(row.tab);
            // ASSERT macros return from the enclosing function, here the lambda, which is why it
            // returns nothing.
            ASSERT_NE(page->Window(), nullptr);
            QWidget* control = page->Item(row.control);
            ASSERT_NE(control, nullptr);
            switch (row.act) {
                case Act::None:
                    break;
                case Act::TypeOver:
                    TypeOver(control, row.with);
                    break;
                case Act::Paste:
                    PasteOver(control, row.with);
                    break;
                case Act::Drag:
                    ASSERT_TRUE(DragThumb(control, row.value));
                    break;
                case Act::Key:
                    Press(control, row.value);
                    break;
            }
            // Read while the sheet is still open, because the edit belongs to the page's window.
            EXPECT_EQ(ItemOf<QLineEdit>(*page, row.edit)->text().toStdString(), row.text);
            // Gives null when the row acts on an edit, and the tick and position checks are then
            // skipped.
            if (auto* slider = qobject_cast<QSlider*>(control)) {
                if (row.tickFrequency >= 0) {
                    EXPECT_EQ(slider->tickInterval(), row.tickFrequency);
                }
                if (row.sliderPosition >= 0) {
                    EXPECT_EQ(slider->value(), row.sliderPosition);
                }
            }
            Click(sheet.CancelButton());
        };
        EXPECT_EQ(ConfigurationSheets(registry, catalogue, services).InvokeConfigureDlg(edited),
                  dialogs::kIdCancel);
        // Checked after Cancel has closed the sheet: the values went into the bird as they were
        // entered, and Cancel does not take them back.
        switch (row.stored.kind) {
            case Stored::Long:
                // The getter's whole number is compared with a double, which holds the integers
                // used in the table exactly.
                EXPECT_EQ(edited.GetLongValue(row.stored.id), row.stored.number);
                break;
            case Stored::Float:
                EXPECT_FLOAT_EQ(edited.GetFloatValue(row.stored.id),
                                static_cast<float>(row.stored.number));
                break;
            case Stored::String:
                EXPECT_EQ(edited.GetStringValue(row.stored.id), row.stored.text);
                break;
        }
        EXPECT_EQ(services.beeps, row.beeps);
    }
}

TEST_F(EdgeCaseTest, TheSheetsHoldTheirPagesInOrder) {
    struct Row {
        // A pointer to member function lets one loop open all three sheets. The call below needs
        // its parentheses, because the call operator binds tighter than `.*`.
        int (ConfigurationSheets::*open)(Bird&);
        std::vector<std::string> tabs;
    };
    // The first row's order is what the Tab constants above rely on: "Output Selection" is fifth
    // and kOutputTab is 4. Moving a page means changing both.
    const Row rows[] = {
        {&ConfigurationSheets::InvokeConfigureDlg,
         {"Identification and Mode", "Peak Detection", "Display", "Input Selection",
          "Output Selection", "File IO Paths"}},
        {&ConfigurationSheets::ConfigureAudioSource, {"Input Selection"}},
        {&ConfigurationSheets::ConfigureAudioTarget, {"Output Selection"}},
    };
    for (const Row& row : rows) {
        // Filled inside the callback and compared after the sheet has closed, so an empty list
        // here would also show that the callback did not run to the end.
        std::vector<std::string> tabs;
        services.whileOpen = [&](dialogs::PropertySheet& sheet) {
            EXPECT_EQ(sheet.Window()->windowTitle(), "Configuration");
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            auto* widget = sheet.Window()->findChild<QTabWidget*>();
            ASSERT_NE(widget, nullptr);
            for (int index = 0; index < widget->count(); ++index)
                tabs.push_back(widget->tabText(index).toStdString());
            // Only the page shown first is built yet.
            EXPECT_NE(sheet.GetPage(0)->Window(), nullptr);
            // Two of the three sheets have a single page, and for them there is no page 1 to ask
            // about.
            if (sheet.GetPageCount() > 1) {
                EXPECT_EQ(sheet.GetPage(1)->Window(), nullptr);
            }
            // Nothing has been changed yet, so there is nothing to apply.
            EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
            // This sheet is closed with OK, so the call must return kIdOk, where the edge cases
            // above expect kIdCancel.
            Click(sheet.OkButton());
        };
        ConfigurationSheets sheets(registry, catalogue, services);
        EXPECT_EQ((sheets.*row.open)(bird), dialogs::kIdOk);
        EXPECT_EQ(tabs, row.tabs);
    }
}

TEST_F(EdgeCaseTest, TheEnginesFileDialogsAskForBecfgFiles) {
    // The same answer serves both dialogs; what tells them apart is the recorded request, load at
    // index 0 and save at index 1.
    services.fileAnswer = "/rig/night.becfg";
    EXPECT_EQ(InvokeLoadDlg(services), "/rig/night.becfg");
    EXPECT_EQ(InvokeSaveDlg(services), "/rig/night.becfg");
    ASSERT_EQ(services.fileRequests.size(), 2u);
    const char* filter = "BirdEngineCfg Files (*.becfg)|*.becfg|All Files (*.*)|*.*||";
    EXPECT_FALSE(services.fileRequests[0].save);
    EXPECT_EQ(services.fileRequests[0].defaultExtension, "");
    EXPECT_EQ(services.fileRequests[0].filter, filter);
    EXPECT_TRUE(services.fileRequests[1].save);
    // Only the save request names a default extension; the load request leaves it empty.
    EXPECT_EQ(services.fileRequests[1].defaultExtension, "becfg");
    EXPECT_EQ(services.fileRequests[1].filter, filter);
    // An empty answer stands for a cancelled dialog, and the caller gets an empty path back.
    services.fileAnswer = "";
    EXPECT_EQ(InvokeLoadDlg(services), "");
}

}  // namespace
}  // namespace warblex::testing

namespace warblex::testing {
namespace {

// Whatever a person pastes or types into a value edit, the page keeps the setting within the
// edit's range and nothing breaks.
TEST_F(EdgeCaseTest, NoTextTypedOrPastedStoresAValueOutsideItsRange) {
    // Half-typed numbers, signs alone, special reals, hexadecimal forms and text that is no
    // number. 2147483648 and -2147483649 lie one outside a 32-bit integer, and 1e999 is beyond a
    // double. The 600 ones with e-600 amount to about 0.11, a long text for a small value that is
    // still below the gain's minimum of 0.5.
    const QString texts[] = {
        "",
        " ",
        "-",
        "--5",
        "+",
        "-0",
        ".",
        "e",
        "1e999",
        "-1e999",
        "1e-999",
        "nan",
        "-nan",
        "inf",
        "-infinity",
        "0x7fffffff",
        "0x1p9999",
        "2147483648",
        "-2147483649",
        "99999999999999999999999999999999",
        QString(5000, '9'),
        QString(600, '1') + "e-600",
        "\t42",
        "４２",
        "12\n34",
        "5,5",
        "\u00e9\u2603",
    };
    struct Value {
        int tab;
        int edit;
        Stored::Kind kind;
        int32_t id;
        double min, max;  // of the stored setting
    };
    // The limits are in stored units, not in those of the edit: the record duration runs from 1000
    // to 3600000 here, while its edit shows 1 for 1000. The gain's limits, 0.5 and 50, are exact
    // in a float, so a clamped gain compares cleanly with them.
    const Value values[] = {
        {kIdentTab, Ident::kPreBufferEdit, Stored::Long, LongValueId::PreBufferSamples, 0, 5292000},
        {kPeakTab, Peak::kThresholdEdit, Stored::Long, LongValueId::PeakThreshold, 0, 65535},
        {kPeakTab, Peak::kDurationEdit, Stored::Long, LongValueId::PeakRecordDuration, 1000,
         3600000},
        {kPeakTab, Peak::kComparatorEdit, Stored::Long, LongValueId::PeakComparator, 0, 50000},
        {kPeakTab, Peak::kCutOffEdit, Stored::Long, LongValueId::RecordingCutOff, 0, 60000},
        {kPeakTab, Peak::kGainEdit, Stored::Float, FloatValueId::PeakGain, 0.5, 50.0},
        {kPeakTab, Peak::kCounterTriggerEdit, Stored::Long, LongValueId::PeakCounterTrigger, 0,
         1000000},
        {kDisplayTab, Display::kSamplesPerPixelEdit, Stored::Long, LongValueId::SamplesPerPixel, 1,
         6000},
        {kOutputTab, Output::kGainEdit, Stored::Long, LongValueId::OutputVolume, -10000, 0},
    };
    // One bird and one sheet serve all combinations, so each text meets whatever the one before it
    // left in the edit and in the setting.
    Bird edited;
    services.whileOpen = [&](dialogs::PropertySheet& sheet) {
        for (const Value& value : values) {
            ClickTab(sheet, value.tab);
            QWidget* edit = sheet.GetPage(value.tab)->Item(value.edit);
            for (const QString& text : texts) {
                // All 27 texts are pasted and 24 of them are also typed. Pasting is the harder
                // case, since it skips the character filter and hands the whole text to the number
                // conversion at once.
                for (bool paste : {true, false}) {
                    // Return typed in a sheet presses its default button; the long texts are
                    // pasted only.
                    if (!paste && (text.contains('\n') || text.size() > 40))
                        continue;
                    if (paste)
                        PasteOver(edit, text);
                    else
                        TypeOver(edit, text);
                    // Read from the bird with the sheet still open, because an edit stores on each
                    // change and does not wait for OK.
                    const double stored = value.kind == Stored::Long
                                              ? static_cast<double>(edited.GetLongValue(value.id))
                                              : static_cast<double>(edited.GetFloatValue(value.id));
                    // Written as two comparisons that must both be true, so a stored NaN fails as
                    // well: it compares false with everything. A check for "below min or above
                    // max" would let it through.
                    EXPECT_TRUE(stored >= value.min && stored <= value.max)
                        << "edit " << value.edit << (paste ? " pasted " : " typed ")
                        << text.left(40).toStdString() << " stored " << stored;
                }
            }
        }
        // Clicked once, after the last edit, since the sheet has to stay open for all the values.
        Click(sheet.OkButton());
    };
    EXPECT_EQ(ConfigurationSheets(registry, catalogue, services).InvokeConfigureDlg(edited),
              dialogs::kIdOk);
}

}  // namespace
}  // namespace warblex::testing
