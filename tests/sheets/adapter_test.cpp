// The widget adapter and the value edit and slider on a small dialog of their own: templates
// become widgets in dialog units, Qt's signals become the notifications the pages are written
// in, and the edit filters, clamps and drives its slider.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dialogs/value_edit.h"
#include "tests/sheets/sheet_support.h"

namespace warblex::testing {
namespace {

using dialogs::ControlKind;
using dialogs::ControlStyle;
using dialogs::CwbValueEdit;
using dialogs::CwbValueSlider;
using dialogs::Notification;

// ---- pure conversions -------------------------------------------------------------------

TEST(CharacterClassTest, EachCharacterHasTheClassOfItsKind) {
    struct Row {
        char32_t ch;
        uint16_t mask;
    };
    // 0xFFFF has every bit set, so backspace, return and 22 match whichever nonzero mask they are
    // tested against. The letter e has the 0x42 of its neighbours a to f plus 0x04, which it
    // shares with the digits, the minus and the point, the other characters of a real number.
    // Letters and digits outside ASCII fall into the same class as a space.
    const Row rows[] = {
        {'\b', 0xFFFF}, {'\r', 0xFFFF}, {22, 0xFFFF}, {'0', 0x55},  {'9', 0x55},  {'e', 0x46},
        {'E', 0x46},    {'a', 0x42},    {'D', 0x42},  {'f', 0x42},  {'x', 0x42},  {'X', 0x42},
        {'g', 0x02},    {'Z', 0x02},    {'-', 0x14},  {'.', 0x04},  {'_', 0x28},  {' ', 0x08},
        {'+', 0x08},    {',', 0x08},    {127, 0x08},  {U'é', 0x08}, {U'٣', 0x08},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(dialogs::CharacterClass(row.ch), row.mask) << "character " << int(row.ch);
    }
}

TEST(ReadNumberTest, TextsReadByTheLibraryRulesWithoutOverflow) {
    struct Row {
        const char* text;
        int32_t integer;
        double real;
    };
    // Both readers skip leading blanks and stop at the first character that does not fit, so
    // "2.5e1" is 2 as an integer and 25 as a real. "0x1p3" stops at the x for the integer, while
    // the real reader takes it as hexadecimal, 1 * 2^3 = 8. An exponent without digits is left
    // off. Integers too large stop at the ends of the 32-bit range; reals go to infinity or 0.
    const Row rows[] = {
        {"", 0, 0.0},
        {"abc", 0, 0.0},
        {"  42xyz", 42, 42.0},
        {"-17", -17, -17.0},
        {"+8", 8, 8.0},
        {"2.5e1", 2, 25.0},
        {"5E-1", 5, 0.5},
        {".5", 0, 0.5},
        {"1e", 1, 1.0},
        {"0x1p3", 0, 8.0},
        {"99999999999", INT32_MAX, 99999999999.0},
        {"-99999999999999999999", INT32_MIN, -99999999999999999999.0},
        {"1e999", 1, std::numeric_limits<double>::infinity()},
        {"1e-999", 1, 0.0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(dialogs::ReadInteger(row.text), row.integer) << row.text;
        EXPECT_EQ(dialogs::ReadReal(row.text), row.real) << row.text;
    }
    // NaN is not equal to itself, so it cannot be a row compared with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(dialogs::ReadReal("nan")));
}

TEST(DialogUnitsTest, PositionsScaleByTheFontsBaseUnits) {
    struct Row {
        dialogs::DialogRect units;
        dialogs::BaseUnits base;
        dialogs::DialogRect pixels;
    };
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height. With 6 by 13, x = 10 gives 10 * 6 / 4 = 15 and y = 20 gives 20 * 13 / 8 = 32.5,
    // rounded to 33. Halves go away from zero, so -3 * 6 / 4 = -4.5 becomes -5.
    const Row rows[] = {
        // The base units of "MS Sans Serif" 8 point on Windows: 6 by 13.
        {{10, 20, 170, 13}, {6, 13}, {15, 33, 255, 21}},
        {{300, 146, 0, 0}, {6, 13}, {450, 237, 0, 0}},
        {{5, 1, 180, 62}, {7, 14}, {9, 2, 315, 109}},
        {{-3, 0, 1, 1}, {6, 13}, {-5, 0, 2, 2}},
    };
    for (const Row& row : rows) {
        const dialogs::DialogRect got = dialogs::ToPixels(row.units, row.base);
        EXPECT_EQ(
            (std::vector<int>{got.x, got.y, got.width, got.height}),
            (std::vector<int>{row.pixels.x, row.pixels.y, row.pixels.width, row.pixels.height}));
    }
    // Half of the 52 letters' average width, rounded up; the font's height.
    EXPECT_EQ(dialogs::BaseUnitsOf(312, 13).cx, 6);
    // 338 / 52 is 6.5, which becomes 7.
    EXPECT_EQ(dialogs::BaseUnitsOf(338, 15).cx, 7);
    EXPECT_EQ(dialogs::BaseUnitsOf(338, 15).cy, 15);
    EXPECT_EQ(dialogs::FontPixelHeight(8), 11);
}

TEST(FileDialogFiltersTest, ResourceFiltersBecomeQtFilters) {
    struct Row {
        const char* filter;
        std::vector<std::string> filters;
    };
    // The text is a row of name and pattern pairs divided by "|" and ended by "||"; what follows
    // the end is ignored, and a name without a pattern gives no filter. A name that already shows
    // its pattern is kept as it is, others get it added in brackets, with spaces in place of the
    // semicolons.
    const Row rows[] = {
        {"WAV Files (*.wav)|*.wav|All Files (*.*)|*.*||", {"WAV Files (*.wav)", "All Files (*.*)"}},
        {"BirdEngineCfg Files (*.becfg)|*.becfg|All Files (*.*)|*.*||",
         {"BirdEngineCfg Files (*.becfg)", "All Files (*.*)"}},
        {"Sounds|*.wav;*.aif||", {"Sounds (*.wav *.aif)"}},
        {"Texts|*.txt||ignored|*.x||", {"Texts (*.txt)"}},
        {"Unpaired|", {}},
        {"", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(dialogs::FileDialogFilters(row.filter), row.filters) << row.filter;
}

// ---- a dialog of the adapter's controls -------------------------------------------------

enum : int {
    // The tests compare logged notifications such as "30:update" with literal text, so a changed
    // number breaks them. The ids of the radio buttons have to stay consecutive, because
    // CheckRadioButton takes a first and a last id.
    kIntEdit = 10,
    kIntSlider = 11,
    kPlainSlider = 12,
    kVerticalEdit = 20,
    kVerticalSlider = 21,
    kLoneEdit = 30,
    kLabel = 40,
    kRadioA = 50,
    kRadioB = 51,
    kRadioC = 52,
    kRadioD = 53,
    kRadioE = 54,
    kList = 60,
    kDropDown = 61,
    kButton = 70,
};

dialogs::DialogTemplate TestTemplate() {
    using dialogs::ControlTemplate;
    // Positions and sizes are in dialog units, not pixels. The Group style on kRadioA and kRadioD
    // starts a new set of exclusive buttons, which makes A, B, C one set and D, E another, so the
    // order of the entries matters. The label's markup and the disabled button are there for the
    // tests that look at them.
    dialogs::DialogTemplate t;
    t.caption = "Adapter";
    t.width = 200;
    t.height = 160;
    const uint32_t edit = ControlStyle::Border | ControlStyle::AutoHScroll;
    t.controls = {
        ControlTemplate{kIntEdit, ControlKind::Edit, "", {5, 5, 40, 14}, edit},
        ControlTemplate{
            kIntSlider, ControlKind::Trackbar, "", {50, 5, 100, 17}, ControlStyle::AutoTicks},
        ControlTemplate{
            kPlainSlider, ControlKind::Trackbar, "", {50, 25, 100, 17}, ControlStyle::None},
        ControlTemplate{kVerticalEdit, ControlKind::Edit, "", {5, 25, 40, 14}, edit},
        ControlTemplate{kVerticalSlider,
                        ControlKind::Trackbar,
                        "",
                        {160, 5, 20, 100},
                        ControlStyle::Vertical | ControlStyle::AutoTicks},
        ControlTemplate{kLoneEdit, ControlKind::Edit, "", {5, 45, 40, 14}, edit},
        ControlTemplate{
            kLabel, ControlKind::Static, "<b>label</b>", {50, 45, 60, 8}, ControlStyle::Sunken},
        ControlTemplate{
            kRadioA, ControlKind::RadioButton, "A", {5, 65, 30, 10}, ControlStyle::Group},
        ControlTemplate{kRadioB, ControlKind::RadioButton, "B", {5, 75, 30, 10}},
        ControlTemplate{kRadioC, ControlKind::RadioButton, "C", {5, 85, 30, 10}},
        ControlTemplate{
            kRadioD, ControlKind::RadioButton, "D", {40, 65, 30, 10}, ControlStyle::Group},
        ControlTemplate{kRadioE, ControlKind::RadioButton, "E", {40, 75, 30, 10}},
        ControlTemplate{kList, ControlKind::ListBox, "", {80, 65, 60, 40}, ControlStyle::Notify},
        ControlTemplate{kDropDown, ControlKind::DropDownList, "", {5, 110, 60, 50}},
        ControlTemplate{
            kButton, ControlKind::PushButton, "Go", {80, 110, 30, 14}, ControlStyle::Disabled},
    };
    return t;
}

// A slider that keeps every scroll notification it is told.
class ScrollLog : public dialogs::Trackbar {
  public:
    std::vector<int> codes;

  protected:
    // Keeps the code and drops the position, which the tests read from the trackbar itself.
    void OnReflectedScroll(int code, int) override { codes.push_back(code); }
};

// Hosts the controls of TestTemplate with a control object attached to most of them, and writes
// what its handlers are told into one list, so that tests can check both the order and the absence
// of notifications.
class TestDialog : public dialogs::Dialog {
  public:
    explicit TestDialog(dialogs::DialogServices& services) : Dialog(TestTemplate(), services) {}

    // The notifications the dialog's handlers saw, as "id:code".
    std::vector<std::string> told;
    CwbValueEdit intEdit, verticalEdit, loneEdit;
    CwbValueSlider intSlider, verticalSlider;
    ScrollLog scrollLog;
    dialogs::ListBox list;
    dialogs::ComboBox dropDown;

  protected:
    bool OnInitDialog() override {
        intEdit.SubclassDlgItem(kIntEdit, *this);
        intSlider.SubclassDlgItem(kIntSlider, *this);
        scrollLog.SubclassDlgItem(kPlainSlider, *this);
        verticalEdit.SubclassDlgItem(kVerticalEdit, *this);
        verticalSlider.SubclassDlgItem(kVerticalSlider, *this);
        loneEdit.SubclassDlgItem(kLoneEdit, *this);
        list.SubclassDlgItem(kList, *this);
        dropDown.SubclassDlgItem(kDropDown, *this);
        // The handlers capture the id by value, since they run long after the loop variable is
        // gone.
        for (int id : {kIntEdit, kLoneEdit}) {
            OnCommand(id, Notification::EditUpdate, [this, id] { Log(id, "update"); });
            OnCommand(id, Notification::EditChange, [this, id] { Log(id, "change"); });
        }
        // kRadioC and kRadioE have no handler, so clicks on them would not appear in the log.
        for (int id : {kRadioA, kRadioB, kRadioD, kButton})
            OnCommand(id, Notification::Clicked, [this, id] { Log(id, "clicked"); });
        for (int id : {kList, kDropDown})
            OnCommand(id, Notification::SelectionChange, [this, id] { Log(id, "selection"); });
        return true;
    }

  private:
    void Log(int id, const char* code) { told.push_back(std::to_string(id) + ":" + code); }
};

class AdapterTest : public ::testing::Test {
  protected:
    void SetUp() override { ShowPage(dialog); }

    QLineEdit* Edit(int id) { return ItemOf<QLineEdit>(dialog, id); }
    QSlider* Slider(int id) { return ItemOf<QSlider>(dialog, id); }

    // Declared before the dialog, which is given a reference to it: it is built first and
    // destroyed last. Each test gets a new fixture, so the log and the beep count start empty.
    RecordingServices services;
    TestDialog dialog{services};
};

TEST_F(AdapterTest, EveryControlStandsWhereItsTemplateSaysInPixels) {
    const dialogs::BaseUnits units = dialog.Units();
    ASSERT_GT(units.cx, 0);
    ASSERT_GT(units.cy, 0);
    // With base units of 6 by 13 this would be 200 * 6 / 4 = 300 by 160 * 13 / 8 = 260 pixels.
    EXPECT_EQ(dialog.Window()->size(),
              QSize(dialogs::MulDiv(200, units.cx, 4), dialogs::MulDiv(160, units.cy, 8)));
    // The loop's reference to a member of the temporary keeps the whole template alive. Reached
    // through a function returning a reference, it would be gone before the first pass in
    // standards older than C++23.
    for (const dialogs::ControlTemplate& control : TestTemplate().controls) {
        QWidget* widget = dialog.Item(control.id);
        ASSERT_NE(widget, nullptr) << control.id;
        const dialogs::DialogRect rect = dialogs::ToPixels(control.rect, units);
        EXPECT_EQ(widget->pos(), QPoint(rect.x, rect.y)) << control.id;
        EXPECT_EQ(widget->width(), rect.width) << control.id;
        // A drop-down list is as high as its font makes it; the template gives the dropped list.
        if (control.kind != ControlKind::DropDownList) {
            EXPECT_EQ(widget->height(), rect.height) << control.id;
        }
        EXPECT_EQ(widget->isEnabled(), (control.style & ControlStyle::Disabled) == 0) << control.id;
    }
    EXPECT_EQ(Slider(kIntSlider)->orientation(), Qt::Horizontal);
    EXPECT_EQ(Slider(kVerticalSlider)->orientation(), Qt::Vertical);
    // A label shows its text as it is.
    EXPECT_EQ(ItemOf<QLabel>(dialog, kLabel)->textFormat(), Qt::PlainText);
    // An id that is not in the template gives null, not some other control.
    EXPECT_EQ(dialog.Item(999), nullptr);
}

TEST_F(AdapterTest, TextSetOnAnEditNotifiesUpdateThenChangeEvenWhenUnchanged) {
    dialog.SetDlgItemText(kLoneEdit, "7");
    // QLineEdit's own textChanged signal is silent when the text stays the same, so a plain
    // connection to it would miss this second pair.
    dialog.SetDlgItemText(kLoneEdit, "7");
    // Typing goes through the widget instead of the dialog and has to produce the same pair in the
    // same order.
    Type(Edit(kLoneEdit), "8");
    EXPECT_EQ(dialog.told, (std::vector<std::string>{"30:update", "30:change", "30:update",
                                                     "30:change", "30:update", "30:change"}));
    EXPECT_EQ(dialog.GetDlgItemText(kLoneEdit), "78");
}

TEST_F(AdapterTest, OnlyAUsersChoiceOfAListItemIsASelectionChange) {
    for (const char* text : {"one", "two", "three"}) {
        // AddString returns the index of the new item, which is what SetItemData expects.
        dialog.list.SetItemData(dialog.list.AddString(text), 100);
        dialog.dropDown.AddString(text);
    }
    // Replaces the 100 of one item only; the checks further down read 42 here and still 100 at
    // item 0.
    dialog.list.SetItemData(2, 42);
    // Adding items selects none, even in a drop-down list.
    EXPECT_EQ(dialog.list.GetCurSel(), -1);
    EXPECT_EQ(dialog.dropDown.GetCurSel(), -1);
    EXPECT_EQ(dialog.list.SetCurSel(1), 1);
    EXPECT_EQ(dialog.dropDown.SetCurSel(2), 2);
    // There are just three items, so 7 is no valid index and the answer is -1.
    EXPECT_EQ(dialog.list.SetCurSel(7), -1);
    EXPECT_TRUE(dialog.told.empty());

    // Choose acts on the widgets as a user would, unlike the SetCurSel calls above, which had to
    // stay silent.
    Choose(dialog.Item(kList), 2);
    Choose(dialog.Item(kDropDown), 0);
    EXPECT_EQ(dialog.told, (std::vector<std::string>{"60:selection", "61:selection"}));
    EXPECT_EQ(dialog.list.GetCurSel(), 2);
    EXPECT_EQ(dialog.list.GetItemData(2), 42u);
    EXPECT_EQ(dialog.list.GetItemData(0), 100u);
    EXPECT_EQ(dialog.list.GetText(1), "two");
    EXPECT_EQ(dialog.dropDown.GetCurSel(), 0);

    // A click on the selected item tells again; the keyboard tells when it moves the selection.
    dialog.told.clear();
    Choose(dialog.Item(kList), 2);
    Press(dialog.Item(kList), Qt::Key_Up);
    EXPECT_EQ(dialog.list.GetCurSel(), 1);
    EXPECT_EQ(dialog.told, (std::vector<std::string>{"60:selection", "60:selection"}));

    // Emptying the list also takes away its selection, and the log still at two entries shows that
    // this tells nothing.
    dialog.list.ResetContent();
    EXPECT_EQ(dialog.list.GetCount(), 0);
    EXPECT_EQ(dialog.list.GetCurSel(), -1);
    EXPECT_EQ(dialog.told.size(), 2u);
}

TEST_F(AdapterTest, RadioButtonsAreExclusiveWithinTheirGroupOnly) {
    Click(dialog.Item(kRadioB));
    Click(dialog.Item(kRadioD));
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kRadioB));
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kRadioD));
    // A and B share a group, so B loses its mark, while D in the other group keeps its own. The
    // log gains one entry for the click and none for B being unchecked.
    Click(dialog.Item(kRadioA));
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kRadioA));
    EXPECT_FALSE(dialog.IsDlgButtonChecked(kRadioB));
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kRadioD));
    EXPECT_EQ(dialog.told, (std::vector<std::string>{"51:clicked", "53:clicked", "50:clicked"}));

    // Checking by program notifies nothing; an id outside the range unchecks the whole range.
    dialog.CheckRadioButton(kRadioA, kRadioC, kRadioC);
    EXPECT_EQ(
        (std::vector<bool>{dialog.IsDlgButtonChecked(kRadioA), dialog.IsDlgButtonChecked(kRadioB),
                           dialog.IsDlgButtonChecked(kRadioC)}),
        (std::vector<bool>{false, false, true}));
    // 49 lies outside 50 to 52, so no button in the range is left checked. D has id 53 and is not
    // touched.
    dialog.CheckRadioButton(kRadioA, kRadioC, kRadioA - 1);
    EXPECT_FALSE(dialog.IsDlgButtonChecked(kRadioC));
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kRadioD));
    EXPECT_EQ(dialog.told.size(), 3u);

    // A disabled button takes no click.
    Click(dialog.Item(kButton));
    EXPECT_EQ(dialog.told.size(), 3u);
}

TEST_F(AdapterTest, TrackbarKeysAndDragsAreToldAsTheirScrollCodes) {
    ScrollLog& log = dialog.scrollLog;
    log.SetRange(0, 100);
    log.SetPos(50);
    QSlider* slider = Slider(kPlainSlider);
    struct Row {
        int key;
        std::vector<int> codes;  // press, then release
        int position;
    };
    // The rows build on each other, since the position is not reset between them: 50, 49, 48, 49,
    // 50, 30, 50, 0, 100. Left and Up both lower the position, an arrow moves it by 1 and a page
    // by 20, a fifth of the range. Each key gives one code when pressed and 8 when released.
    const Row rows[] = {
        {Qt::Key_Left, {0, 8}, 49}, {Qt::Key_Up, {0, 8}, 48},     {Qt::Key_Right, {1, 8}, 49},
        {Qt::Key_Down, {1, 8}, 50}, {Qt::Key_PageUp, {2, 8}, 30}, {Qt::Key_PageDown, {3, 8}, 50},
        {Qt::Key_Home, {6, 8}, 0},  {Qt::Key_End, {7, 8}, 100},
    };
    for (const Row& row : rows) {
        log.codes.clear();
        Press(slider, row.key);
        EXPECT_EQ(log.codes, row.codes) << "key " << row.key;
        EXPECT_EQ(log.GetPos(), row.position) << "key " << row.key;
    }
    log.codes.clear();
    ASSERT_TRUE(DragThumb(slider, 40));
    // Has to stop the test if it fails, because the lines below look at the first and the last two
    // codes.
    ASSERT_GE(log.codes.size(), 3u);
    // How many codes come during the drag depends on the mouse moves, so only the first and the
    // closing pair are fixed.
    EXPECT_EQ(log.codes.front(), 5);
    EXPECT_EQ((std::vector<int>(log.codes.end() - 2, log.codes.end())), (std::vector<int>{4, 8}));
    // Setting the range or the position tells nothing.
    log.codes.clear();
    // The new range ends below the position the drag left, so the thumb has to move, and even that
    // must not be told.
    log.SetRange(0, 10);
    log.SetPos(3);
    EXPECT_TRUE(log.codes.empty());
}

// ---- CwbValueEdit and CwbValueSlider ---------------------------------------------------

TEST_F(AdapterTest, TypedCharactersPassByTheEditsMask) {
    struct Row {
        int min;            // of an integer range to 100
        bool real;          // a real range 0.5 to 50 instead
        const char* typed;  // one key after another
        const char* text;   // what the edit then holds
        int beeps;
    };
    // Each refused key gives one beep: in "1a.x_ " only the 1 passes, which makes five. The minus
    // is accepted only when the range reaches below 0. What stands in the edit after each key must
    // also lie in the range, or clamping would beep as well: "5E-1" goes through 5, "5E" and
    // "5E-", which read as 5, to 0.5, exactly the minimum.
    const Row rows[] = {
        {0, false, "12", "12", 0},    {0, false, "-1", "1", 1},      {0, false, "1a.x_ ", "1", 5},
        {0, false, "12\b3", "13", 0}, {-50, false, "-12", "-12", 0}, {-50, false, "1e", "1", 1},
        {0, true, "1.5", "1.5", 0},   {0, true, "2e1", "2e1", 0},    {0, true, "5E-1", "5E-1", 0},
        {0, true, "3x", "3", 1},      {0, true, "4_a", "4", 2},
    };
    CwbValueEdit& edit = dialog.intEdit;
    ASSERT_TRUE(edit.LinkSlider(dialog, kIntSlider));
    for (const Row& row : rows) {
        if (row.real)
            edit.SetRealRange(0.5, 50.0, 10, "%.6f");
        else
            edit.SetIntRange(row.min, 100, 10);
        // Reset for each row, so that the count covers the typing alone.
        services.beeps = 0;
        // The first key typed replaces the whole text.
        TypeOver(Edit(kIntEdit), row.typed);
        EXPECT_EQ(Edit(kIntEdit)->text().toStdString(), row.text) << row.typed;
        EXPECT_EQ(services.beeps, row.beeps) << row.typed;
    }
    // The last row set a real range, and its mask is still in force. After that the sign of the
    // minimum alone decides between the two integer masks.
    EXPECT_EQ(dialog.intEdit.CharMask(), dialogs::CharacterMask::Real);
    dialog.intEdit.SetIntRange(-1, 5, 1);
    EXPECT_EQ(dialog.intEdit.CharMask(), dialogs::CharacterMask::SignedInteger);
    dialog.intEdit.SetIntRange(0, 5, 1);
    EXPECT_EQ(dialog.intEdit.CharMask(), dialogs::CharacterMask::UnsignedInteger);
}

TEST_F(AdapterTest, TheEditClampsItsTextAndMovesItsSlider) {
    CwbValueEdit& edit = dialog.intEdit;
    ASSERT_TRUE(edit.LinkSlider(dialog, kIntSlider));
    struct Row {
        int min;            // of a range to 200, in 19 tick intervals
        const char* typed;  // over the whole text
        const char* text;
        int slider;
        int beeps;
    };
    // The check runs after every key, not when the user has finished, so a number is judged by its
    // beginnings. This is why 12 cannot be typed over the text when the minimum is 10.
    const Row rows[] = {
        {0, "150", "150", 150, 0},
        {0, "999", "200", 200, 1},  // 9 and 99 pass, 999 is above
        {10, "5", "10", 10, 1},     // below: the minimum
        {10, "12", "102", 102, 1},  // 1 is below and becomes 10 at once, then 2 is typed
    };
    for (const Row& row : rows) {
        edit.SetIntRange(row.min, 200, 19);
        EXPECT_EQ(Slider(kIntSlider)->minimum(), row.min);
        EXPECT_EQ(Slider(kIntSlider)->maximum(), 200);
        // Integer division: 200 / 19 and 190 / 19 both give 10.
        EXPECT_EQ(Slider(kIntSlider)->tickInterval(), (200 - row.min) / 19);
        services.beeps = 0;
        TypeOver(Edit(kIntEdit), row.typed);
        EXPECT_EQ(Edit(kIntEdit)->text().toStdString(), row.text) << row.typed;
        EXPECT_EQ(Slider(kIntSlider)->value(), row.slider) << row.typed;
        EXPECT_EQ(services.beeps, row.beeps) << row.typed;
    }
    // Text the keyboard cannot type reads as 0 and is clamped.
    services.beeps = 0;
    // Pasting does not go through the filter for single keys, so the letters reach the range
    // check. The range is still that of the last row, whose minimum is 10.
    PasteOver(Edit(kIntEdit), "abc");
    EXPECT_EQ(Edit(kIntEdit)->text(), "10");
    EXPECT_EQ(services.beeps, 1);
}

TEST_F(AdapterTest, ValuesOutsideTheRangeOrTheModeAreNotShown) {
    CwbValueEdit& edit = dialog.intEdit;
    edit.LinkSlider(dialog, kIntSlider);
    edit.SetIntRange(0, 100, 10);
    // The setters answer 0 when they refuse a value and 1 when they show it. 101 and -1 lie just
    // outside the range, and the real value does not suit an integer range.
    EXPECT_EQ(edit.SetIntValue(101), 0);
    EXPECT_EQ(edit.SetIntValue(-1), 0);
    EXPECT_EQ(edit.SetRealValue(5.0), 0);
    // The refused values left no trace: the edit is empty, and its position is still INT_MIN,
    // which stands for no value yet.
    EXPECT_EQ(Edit(kIntEdit)->text(), "");
    EXPECT_EQ(edit.Position(), INT_MIN);
    EXPECT_EQ(edit.SetIntValue(100), 1);
    EXPECT_EQ(Edit(kIntEdit)->text(), "100");
    EXPECT_EQ(Slider(kIntSlider)->value(), 100);
    // 100 is the position already shown, so there is nothing to do and the answer is 0; 7 is new.
    EXPECT_EQ(edit.ShowPosition(100), 0);
    EXPECT_EQ(edit.ShowPosition(7), 1);
    EXPECT_EQ(Edit(kIntEdit)->text(), "7");

    edit.SetRealRange(0.5, 50.0, 10, "%.6f");
    EXPECT_EQ(edit.SetIntValue(5), 0);
    EXPECT_EQ(edit.SetRealValue(50.5), 0);
    // NaN compares false with both ends of the range, so a test that only asks whether a value is
    // below or above would let it through.
    EXPECT_EQ(edit.SetRealValue(std::nan("")), 0);
    EXPECT_EQ(edit.SetRealValue(1.0), 1);
    EXPECT_EQ(Edit(kIntEdit)->text(), "1.000000");
    // A slider holds whole numbers, so a real range is spread over positions up to 1000. The value
    // 1.0 lies at (1.0 - 0.5) / 49.5 * 1000 = 10.1, which becomes position 10.
    EXPECT_EQ(Slider(kIntSlider)->maximum(), 1000);
    EXPECT_EQ(Slider(kIntSlider)->value(), 10);
    // Refusing a value set by the program is silent; the beep is kept for what the user enters.
    EXPECT_EQ(services.beeps, 0);
}

TEST_F(AdapterTest, AnEditWithoutItsSliderNeitherClampsNorLinks) {
    // The dialog's label is no slider: the link fails and the edit only filters.
    EXPECT_FALSE(dialog.loneEdit.LinkSlider(dialog, kLabel));
    // The range still chooses the mask for typed keys, but without a slider 99 stays although the
    // maximum is 10.
    dialog.loneEdit.SetIntRange(0, 10, 10);
    Type(Edit(kLoneEdit), "99");
    EXPECT_EQ(Edit(kLoneEdit)->text(), "99");
    EXPECT_EQ(services.beeps, 0);
}

TEST_F(AdapterTest, AVerticalSliderIsInvertedBothWays) {
    CwbValueEdit& edit = dialog.verticalEdit;
    ASSERT_TRUE(edit.LinkSlider(dialog, kVerticalSlider));
    EXPECT_TRUE(dialog.verticalSlider.IsInverted());
    EXPECT_FALSE(dialog.intSlider.IsInverted());
    edit.SetIntRange(0, 100, 10);
    edit.SetIntValue(30);
    // The slider shows minimum + maximum - value, here 0 + 100 - 30 = 70, because a vertical
    // trackbar has its lowest position at the top while the user expects the largest value there.
    EXPECT_EQ(Slider(kVerticalSlider)->value(), 70);
    // Dragged to trackbar position 20: the value is 100 - 20.
    ASSERT_TRUE(DragThumb(Slider(kVerticalSlider), 20));
    EXPECT_EQ(Edit(kVerticalEdit)->text(), "80");
    // Page Down moves the trackbar a fifth of the range down, the value as far down.
    Press(Slider(kVerticalSlider), Qt::Key_PageDown);
    // The thumb goes from 20 to 40, and the value follows to 100 - 40 = 60.
    EXPECT_EQ(Slider(kVerticalSlider)->value(), 40);
    EXPECT_EQ(Edit(kVerticalEdit)->text(), "60");
    // An arrow key moves the thumb only.
    Press(Slider(kVerticalSlider), Qt::Key_Up);
    // 39 would correspond to 61, but the edit keeps 60.
    EXPECT_EQ(Slider(kVerticalSlider)->value(), 39);
    EXPECT_EQ(Edit(kVerticalEdit)->text(), "60");
}

TEST_F(AdapterTest, ARangeWithoutTicksOrWidthStaysUsable) {
    CwbValueEdit& edit = dialog.intEdit;
    edit.LinkSlider(dialog, kIntSlider);
    // The width of this range, 4294967295, does not fit in an int, and 0 ticks would mean a
    // division by zero. The interval has to come out as INT_MAX instead.
    edit.SetIntRange(INT_MIN, INT_MAX, 0);
    EXPECT_EQ(Slider(kIntSlider)->tickInterval(), INT_MAX);
    // Minimum and maximum are the same, so working out a slider position as a share of the width
    // would divide by zero; the slider is expected at 0. The value 2.0 is accepted, as both ends
    // belong to the range.
    edit.SetRealRange(2.0, 2.0, 10, "%.2f");
    EXPECT_EQ(edit.SetRealValue(2.0), 1);
    TypeOver(Edit(kIntEdit), "3");
    // 3 is above the maximum and is replaced by it, written in the format given with the range.
    EXPECT_EQ(Edit(kIntEdit)->text(), "2.00");
    EXPECT_EQ(Slider(kIntSlider)->value(), 0);
}

// ---- sheets and the Qt services -------------------------------------------------------

// A page of the test dialog's template that counts its initialisations.
class CountingPage : public dialogs::PropertyPage {
  public:
    // The base class needs the finished template, so a lambda called on the spot builds it with
    // the caption changed.
    CountingPage(dialogs::DialogServices& services, std::string caption)
        : PropertyPage(
              [caption] {
                  dialogs::DialogTemplate t = TestTemplate();
                  t.caption = caption;
                  return t;
              }(),
              services) {}
    // Not reset between runs of a sheet, so it tells a page built once from one built again.
    int initialised = 0;

  protected:
    // Attaches no controls; the count of calls is all the test needs.
    bool OnInitDialog() override {
        ++initialised;
        return true;
    }
};

TEST(PropertySheetTest, PagesAreTabsInOrderBuiltWhenFirstShown) {
    RecordingServices services;
    CountingPage first(services, "First"), second(services, "Second");
    dialogs::PropertySheet sheet("Configuration", services);
    sheet.AddPage(first);
    sheet.AddPage(second);
    // Runs inside DoModal while the sheet is open. Everything that needs a live window is checked
    // here, because the windows are gone once DoModal returns.
    services.whileOpen = [&](dialogs::PropertySheet& open) {
        EXPECT_EQ(open.Window()->windowTitle(), "Configuration");
        EXPECT_EQ(open.GetActiveIndex(), 0);
        EXPECT_EQ(first.initialised, 1);
        // The second page is not initialised until its tab is clicked for the first time.
        EXPECT_EQ(second.initialised, 0);
        EXPECT_FALSE(open.ApplyButton()->isEnabled());
        EXPECT_EQ(qobject_cast<QPushButton*>(open.OkButton())->text(), "OK");
        EXPECT_EQ(qobject_cast<QPushButton*>(open.CancelButton())->text(), "Cancel");
        ClickTab(open, 1);
        EXPECT_EQ(open.GetActiveIndex(), 1);
        EXPECT_EQ(second.initialised, 1);
        // Leaving the page and coming back must not initialise it again, which would lose what the
        // user had entered.
        ClickTab(open, 0);
        ClickTab(open, 1);
        EXPECT_EQ(second.initialised, 1);
        Click(open.OkButton());
    };
    EXPECT_EQ(sheet.DoModal(), dialogs::kIdOk);
    EXPECT_EQ(services.runs, 1);
    // The page objects outlive their windows, which is what allows the same sheet to run a second
    // time below.
    EXPECT_EQ(sheet.Window(), nullptr);
    EXPECT_EQ(first.Window(), nullptr);
    EXPECT_EQ(second.Window(), nullptr);

    services.whileOpen = [](dialogs::PropertySheet& open) { Click(open.CancelButton()); };
    EXPECT_EQ(sheet.DoModal(), dialogs::kIdCancel);
    // A second run builds the first page anew.
    EXPECT_EQ(first.initialised, 2);
}

// Closes the modal window that opens next with `close`, once the modal loop runs.
void WhenModal(std::function<void(QWidget*)> close) {
    // The dialog call that follows blocks in an event loop of its own, and the timer fires inside
    // that loop. WhenModal therefore has to be called before the dialog is opened. The function is
    // copied into the timer, but the variables it refers to must still exist when it runs.
    QTimer::singleShot(0, [close] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal window";
        close(modal);
    });
}

TEST(QtDialogServicesTest, TheDesktopsDialogsRunModallyAndAnswerTheChoice) {
    // These are the services that open real Qt windows, not the recording ones used above, so each
    // call blocks until a prepared function closes its window.
    dialogs::QtDialogServices services;

    QString shown;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        // Ends the message box's loop, so the call below can return.
        box->button(QMessageBox::Ok)->click();
    });
    services.MessageBox("Paths Copied");
    EXPECT_EQ(shown, "Paths Copied");

    QStringList filters;
    QString suffix;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Copied out and compared after the call, when the dialog itself has closed.
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Cancelling has to come back to the caller as an empty path.
        dialog->reject();
    });
    dialogs::FileDialogRequest request;
    request.save = true;
    request.defaultExtension = "becfg";
    request.filter = "BirdEngineCfg Files (*.becfg)|*.becfg|All Files (*.*)|*.*||";
    EXPECT_EQ(services.FileDialog(request), "");
    EXPECT_EQ(filters, (QStringList{"BirdEngineCfg Files (*.becfg)", "All Files (*.*)"}));
    EXPECT_EQ(suffix, "becfg");

    QString title;
    WhenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        qobject_cast<QDialog*>(modal)->reject();
    });
    EXPECT_EQ(services.BrowseForFolder("Pick Temp Path"), "");
    EXPECT_EQ(title, "Pick Temp Path");

    CountingPage page(services, "Only");
    dialogs::PropertySheet sheet("Configuration", services);
    sheet.AddPage(page);
    WhenModal([&](QWidget* modal) {
        // The modal window is the sheet's own, and its first page is already built when the loop
        // starts.
        EXPECT_EQ(modal, sheet.Window());
        EXPECT_EQ(page.initialised, 1);
        // Ends the loop with OK, which DoModal must return as kIdOk.
        QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(sheet.DoModal(), dialogs::kIdOk);
}

}  // namespace
}  // namespace warblex::testing
