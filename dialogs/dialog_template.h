#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace warblex::dialogs {

// The kinds of control a dialog template holds.
enum class ControlKind {
    Static,        // a text; with ControlStyle::Sunken a sunken label
    GroupBox,      // a frame with a caption; the controls inside are its siblings
    Edit,          // a one-line edit
    Trackbar,      // a slider with a thumb, horizontal unless ControlStyle::Vertical
    ListBox,       // a list of items, one of them selected
    DropDownList,  // a closed list that drops down to choose one item
    CheckBox,      // checks and unchecks itself when clicked
    RadioButton,   // checks itself and unchecks the other buttons of its group when clicked
    PushButton,
};

// The style bits that the pages name.
struct ControlStyle {
    enum : uint32_t {
        None = 0,
        Disabled = 1u << 0,          // starts disabled
        Group = 1u << 1,             // starts a new group of radio buttons
        Vertical = 1u << 2,          // trackbar: vertical, its minimum at the top
        AutoTicks = 1u << 3,         // trackbar: a tick at every tick-frequency step
        TicksTop = 1u << 4,          // trackbar: ticks drawn above (left of) the channel
        Border = 1u << 5,            // edit: a border
        AutoHScroll = 1u << 6,       // edit: scrolls horizontally as text is typed
        Sunken = 1u << 7,            // static: a sunken frame
        CenterVertically = 1u << 8,  // static: its one line centred vertically
        Notify = 1u << 9,            // list box: tells its parent of selection changes
    };
};

// The id of controls that the dialog never addresses (texts, group boxes).
inline constexpr int kNoControlId = -1;

// A rectangle in dialog units: x, y, width, height.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ControlTemplate {
    int id = kNoControlId;
    ControlKind kind = ControlKind::Static;
    std::string caption;
    DialogRect rect;
    uint32_t style = ControlStyle::None;
};

// A dialog as its resource describes it: caption, size in dialog units, font and controls in
// tab order.
struct DialogTemplate {
    std::string caption;
    int width = 0;   // dialog units
    int height = 0;  // dialog units
    std::string fontName = "MS Sans Serif";
    int pointSize = 8;
    std::vector<ControlTemplate> controls;
};

// The font's base units: cx is half the rounded-up average width of the 52 Latin letters, cy
// the font's height, both in pixels. One horizontal dialog unit is cx / 4 pixels, one vertical
// unit cy / 8 pixels.
struct BaseUnits {
    int cx = 0;
    int cy = 0;
};

// a * b / c rounded half away from zero, without overflow for the sizes of a dialog.
int MulDiv(int a, int b, int c);
// The base units of a font whose 52 letters measure `alphabetWidth` pixels together and whose
// height is `height` pixels.
BaseUnits BaseUnitsOf(int alphabetWidth, int height);
// The rectangle in pixels.
DialogRect ToPixels(const DialogRect& dialogUnits, const BaseUnits& units);
// The pixel height of a font of `pointSize` points on the 96 dots-per-inch screen that the
// templates are laid out for.
int FontPixelHeight(int pointSize);

}  // namespace warblex::dialogs
