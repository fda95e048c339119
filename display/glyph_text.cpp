#include "display/glyph_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "recording/drawing_surface.h"

namespace warblex::display {

GlyphText::GlyphText(const QFont& font) : font_(font), lineHeight_(QFontMetrics(font).height()) {}

void GlyphText::Draw(QPainter& painter, std::string_view text, const QColor& color, int32_t left,
                     int32_t top, int32_t right, int32_t bottom, uint32_t alignment) {
    QString lines = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    lines.remove(QLatin1Char('\r'));
    const int flags = ((alignment & kAlignRight) != 0 ? Qt::AlignRight : Qt::AlignLeft) |
                      ((alignment & kAlignBottom) != 0 ? Qt::AlignBottom : Qt::AlignTop);
    painter.setFont(font_);
    painter.setPen(color);
    painter.drawText(QRect(left, top, right - left, bottom - top), flags, lines);
}

}  // namespace warblex::display
