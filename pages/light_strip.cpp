#include "pages/light_strip.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace warblex::pages {
namespace {

// The sixteen colours of the classic palette, in its order; the strip uses these only.
constexpr std::array<QRgb, 16> kPalette = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};
// Indices into the palette.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kMaroon = 1;
constexpr uint8_t kDarkGreen = 2;
constexpr uint8_t kOlive = 3;
constexpr uint8_t kNavy = 4;
constexpr uint8_t kSilver = 7;
constexpr uint8_t kGrey = 8;
constexpr uint8_t kRed = 9;
constexpr uint8_t kLime = 10;
constexpr uint8_t kYellow = 11;
constexpr uint8_t kBlue = 12;
constexpr uint8_t kMagenta = 13;
constexpr uint8_t kWhite = 15;

// The description of the strip.
enum class Shape { Round, Square };
struct LightColour {
    uint8_t lit;
    uint8_t dimmed;
};
struct StripRow {
    Shape shape;
    LightColour colour;
};
constexpr LightColour kRedLight{kRed, kMaroon};
constexpr LightColour kGreenLight{kLime, kDarkGreen};
constexpr LightColour kYellowLight{kYellow, kOlive};
constexpr LightColour kBlueLight{kBlue, kNavy};
constexpr std::array<StripRow, kStripRows> kRows = {{
    {Shape::Round, kRedLight},
    {Shape::Round, kGreenLight},
    {Shape::Round, kYellowLight},
    {Shape::Round, kBlueLight},
    {Shape::Square, kRedLight},
    {Shape::Square, kGreenLight},
    {Shape::Square, kYellowLight},
    {Shape::Square, kBlueLight},
}};
// Column 0 lit, 1 dimmed, 2 grey (a light that is off and has no colour).
enum class Column { Lit, Dimmed, Grey };

// Every light: a body with a black rim; a round light is a disc of radius 6 with a rim out to
// 7 pixels around the cell's centre, a square light fills rows and columns 2 to 13 with its rim
// on 1 and 14; everything else is magenta. A lit light has a white glint, a grey one a silver.
enum class Part { Outside, Rim, Body };

Part PartOf(Shape shape, int x, int y) {
    if (shape == Shape::Round) {
        const double dx = x + 0.5 - kStripCell / 2.0;
        const double dy = y + 0.5 - kStripCell / 2.0;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance <= 6.0)
            return Part::Body;
        return distance <= 7.0 ? Part::Rim : Part::Outside;
    }
    if (x < 1 || x > 14 || y < 1 || y > 14)
        return Part::Outside;
    return x == 1 || x == 14 || y == 1 || y == 14 ? Part::Rim : Part::Body;
}

bool InGlint(int x, int y) {
    return (x == 5 || x == 6) && (y == 4 || y == 5);
}

uint8_t CellPixel(const StripRow& row, Column column, int x, int y) {
    switch (PartOf(row.shape, x, y)) {
        case Part::Outside:
            return kMagenta;
        case Part::Rim:
            return kBlack;
        case Part::Body:
            break;
    }
    switch (column) {
        case Column::Lit:
            return InGlint(x, y) ? kWhite : row.colour.lit;
        case Column::Dimmed:
            return row.colour.dimmed;
        case Column::Grey:
            return InGlint(x, y) ? kSilver : kGrey;
    }
    return kMagenta;
}

}  // namespace

QImage DrawLightStrip() {
    QImage strip(kStripColumns * kStripCell, kStripRows * kStripCell, QImage::Format_Indexed8);
    strip.setColorTable(QList<QRgb>(kPalette.begin(), kPalette.end()));
    for (int row = 0; row < kStripRows; ++row) {
        for (int column = 0; column < kStripColumns; ++column) {
            for (int y = 0; y < kStripCell; ++y) {
                for (int x = 0; x < kStripCell; ++x) {
                    strip.setPixel(column * kStripCell + x, row * kStripCell + y,
                                   CellPixel(kRows[static_cast<size_t>(row)],
                                             static_cast<Column>(column), x, y));
                }
            }
        }
    }
    return strip;
}

}  // namespace warblex::pages
