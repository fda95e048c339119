/*
 * Converts dialog units to pixels for a given font. BaseUnitsOf measures the font, and
 * DialogUnitsToPixels scales by that result, horizontally in quarters and vertically in eighths.
 */
#include "pages/dialog_template.h"

#include <QFontMetrics>
#include <QString>

namespace warblex::pages {
namespace {

// MulDiv's rounding: to the nearest integer, halves away from zero.
int ScaleRounded(int value, int numerator, int denominator) {
    // 187 units at base 6 make 1122; adding 2 and dividing by 4 gives 281, and -187 gives -281.
    // The wide product cannot overflow.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    // A total of 338 pixels gives 13, then 14 / 2 = 7, for an average of 6.5.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average over the 52 letters, rounded to the nearest pixel.
    return DialogBaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits base) {
    return QRect(ScaleRounded(x, base.x, 4), ScaleRounded(y, base.y, 8),
                 ScaleRounded(cx, base.x, 4), ScaleRounded(cy, base.y, 8));
}

QFont DialogFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace warblex::pages
