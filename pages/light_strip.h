#pragma once

#include <QColor>
#include <QImage>

namespace warblex::pages {

// The strip of indicator lights (bitmap 130 of the control module): three columns by eight
// rows of 16 by 16 cells on magenta, the transparent colour. Rows 0 to 3 are round lights in
// red, green, yellow and blue, rows 4 to 7 square lights in the same colours; column 0 is the
// lit light, column 1 the same colour dimmed, column 2 grey. Sixteen colours, as the original.
inline constexpr int kStripCell = 16;
inline constexpr int kStripColumns = 3;
inline constexpr int kStripRows = 8;
inline constexpr QRgb kStripTransparent = 0xFFFF00FF;  // magenta, RGB 255, 0, 255

// Pixel offsets from the strip's top of the rows the panel uses.
inline constexpr int kRedRow = 0;
inline constexpr int kGreenRow = 16;
// Columns of a light.
inline constexpr int kLitColumn = 0;
inline constexpr int kDimmedColumn = 1;

// Draws the strip from its description (light_strip.cpp), as an indexed image with the sixteen
// colours of the classic palette. The committed resource is this picture (make_light_strip).
QImage DrawLightStrip();

// The resource path of the committed strip.
inline constexpr const char* kLightStripResource = ":/pages/light_strip.png";

}  // namespace warblex::pages
