#pragma once

#include <QFont>
#include <QRect>
#include <cstdint>
#include <span>

namespace warblex::pages {

// Dialogs are laid out in dialog units, which scale with the dialog's font: a horizontal unit
// is a quarter of the font's average character width, a vertical unit an eighth of its height.
struct DialogBaseUnits {
    int x = 0;  // average width of the letters A to Z and a to z, in pixels
    int y = 0;  // height of the font, in pixels
};

DialogBaseUnits BaseUnitsOf(const QFont& font);

// The pixel rectangle of an item placed at (x, y) with size (cx, cy) in dialog units. Position
// and size are converted separately, each rounded to the nearest pixel, as the dialog manager
// does when it creates an item from its template.
QRect DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits base);

// The kinds of control the panel template uses, with the styles it names.
enum class TemplateItemKind {
    BlackFrame,           // static, black frame
    BlackRectClientEdge,  // static, black rectangle with a sunken client edge
    TextCentredVertically,
    GroupBoxWithoutText,
};

// One control of a dialog template: its id, kind and place in dialog units.
struct TemplateItem {
    int32_t id;
    TemplateItemKind kind;
    int x;
    int y;
    int cx;
    int cy;
};

// A child dialog without caption: its size in dialog units and its controls in template order
// (the first is on top).
struct DialogTemplate {
    int cx;
    int cy;
    std::span<const TemplateItem> items;
};

// The font that stands for the templates' "MS Sans Serif" 8 point: a stock sans-serif face
// (DejaVu Sans, installed with the project) at the pixel size 8 point has at 96 dots per inch,
// so that a panel has the same size on every screen and in the offscreen platform.
QFont DialogFont();

}  // namespace warblex::pages
