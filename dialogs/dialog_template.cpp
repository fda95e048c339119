/*
 * Converts template sizes to pixels in integer arithmetic: the font's measurements give base
 * units, which then scale each rectangle through MulDiv.
 */
#include "dialogs/dialog_template.h"

#include <cstdlib>

namespace warblex::dialogs {

namespace {

// The screen resolution the templates' fonts are sized for.
constexpr int kDotsPerInch = 96;
constexpr int kPointsPerInch = 72;

}  // namespace

// Half the divisor is added to the magnitude before the sign returns: -5 * 1 / 2 gives (5 + 1) / 2
// = 3, so -3. A zero divisor answers -1.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(static_cast<long long>(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude =
        (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// A width of 312 gives 312 / 26 = 12, then (12 + 1) / 2 = 6.
BaseUnits BaseUnitsOf(int alphabetWidth, int height) {
    return BaseUnits{(alphabetWidth / 26 + 1) / 2, height};
}

DialogRect ToPixels(const DialogRect& dialogUnits, const BaseUnits& units) {
    return DialogRect{MulDiv(dialogUnits.x, units.cx, 4), MulDiv(dialogUnits.y, units.cy, 8),
                      MulDiv(dialogUnits.width, units.cx, 4),
                      MulDiv(dialogUnits.height, units.cy, 8)};
}

// 8 points give 768 / 72, rounded to 11.
int FontPixelHeight(int pointSize) {
    return MulDiv(pointSize, kDotsPerInch, kPointsPerInch);
}

}  // namespace warblex::dialogs
