#include "display/glyph_text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace warblex::display {
namespace {

// The next code point of UTF-8 `text` from `position` on, which it advances; malformed
// sequences give one '?' per byte.
uint32_t NextCodePoint(std::string_view text, size_t& position) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(position);
    size_t length = 1;
    uint32_t codePoint = lead;
    if (lead >= 0xC0 && lead < 0xE0) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        codePoint = lead & 0x07u;
    } else if (lead >= 0x80) {
        ++position;
        return '?';
    }
    if (position + length > text.size()) {
        ++position;
        return '?';
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(position + i) & 0xC0) != 0x80) {
            ++position;
            return '?';
        }
        codePoint = (codePoint << 6) | (byte(position + i) & 0x3Fu);
    }
    position += length;
    return codePoint;
}

}  // namespace

GlyphText::GlyphText(const QFont& font) {
    const QFontMetrics metrics(font);
    lineHeight_ = metrics.height();
    int32_t widest = 0;
    for (uint32_t c = 32; c < glyphs_.size(); ++c)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(c)));
    cellWidth_ = widest + 2 * kPad;
    masks_.assign(
        static_cast<size_t>(cellWidth_) * static_cast<size_t>(lineHeight_) * glyphs_.size(), 0);
    QImage cell(cellWidth_, lineHeight_, QImage::Format_Grayscale8);
    for (uint32_t c = 32; c < glyphs_.size(); ++c) {
        cell.fill(0);
        QPainter painter(&cell);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(kPad, metrics.ascent(), QString(QChar(c)));
        painter.end();
        Glyph& glyph = glyphs_[c];
        glyph.advance = metrics.horizontalAdvance(QChar(c));
        glyph.mask = static_cast<size_t>(c) * static_cast<size_t>(cellWidth_ * lineHeight_);
        for (int32_t y = 0; y < lineHeight_; ++y) {
            const uchar* row = cell.constScanLine(y);
            for (int32_t x = 0; x < cellWidth_; ++x)
                masks_[glyph.mask + static_cast<size_t>(y * cellWidth_ + x)] = row[x] >= 128;
        }
    }
}

const GlyphText& GlyphText::StatusFont() {
    static const GlyphText glyphs([] {
        // A stock proportional font at the size of a dialog's text, drawn without smoothing as
        // on a memory bitmap: the same pixels on every machine.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(11);
        font.setStyleStrategy(QFont::NoAntialias);
        return font;
    }());
    return glyphs;
}

const GlyphText::Glyph& GlyphText::GlyphOf(uint32_t codePoint) const {
    if (codePoint < 32)
        return glyphs_[0];  // control characters take no room
    return glyphs_[codePoint < glyphs_.size() ? codePoint : '?'];
}

int32_t GlyphText::LineWidth(std::string_view line) const {
    int32_t width = 0;
    for (size_t position = 0; position < line.size();)
        width += GlyphOf(NextCodePoint(line, position)).advance;
    return width;
}

void GlyphText::DrawLine(QImage& image, std::string_view line, uint32_t argb, int32_t x, int32_t y,
                         int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    const int32_t clipLeft = std::max(left, 0);
    const int32_t clipRight = std::min(right, image.width());
    const int32_t clipTop = std::max(top, 0);
    const int32_t clipBottom = std::min(bottom, image.height());
    for (size_t position = 0; position < line.size() && x < clipRight;) {
        const uint32_t codePoint = NextCodePoint(line, position);
        const Glyph& glyph = GlyphOf(codePoint);
        if (codePoint >= 32 && x + glyph.advance + kPad > clipLeft) {
            for (int32_t row = 0; row < lineHeight_; ++row) {
                const int32_t py = y + row;
                if (py < clipTop || py >= clipBottom)
                    continue;
                auto* pixels = reinterpret_cast<uint32_t*>(image.scanLine(py));
                const uint8_t* mask = &masks_[glyph.mask + static_cast<size_t>(row * cellWidth_)];
                for (int32_t column = 0; column < cellWidth_; ++column) {
                    const int32_t px = x - kPad + column;
                    if (mask[column] != 0 && px >= clipLeft && px < clipRight)
                        pixels[px] = argb;
                }
            }
        }
        x += glyph.advance;
    }
}

void GlyphText::Draw(QImage& image, std::string_view text, SurfaceColor color, int32_t left,
                     int32_t top, int32_t right, int32_t bottom, uint32_t alignment) const {
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const uint32_t argb = 0xFF000000u | (uint32_t{color.red} << 16) | (uint32_t{color.green} << 8) |
                          uint32_t{color.blue};
    int32_t y = top;
    size_t start = 0;
    while (start <= text.size() && y < bottom) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const int32_t x = (alignment & kAlignRight) != 0 ? right - LineWidth(line) : left;
        DrawLine(image, line, argb, x, y, left, top, right, bottom);
        if (end == text.size())
            break;
        // CR LF is one break; a lone CR or LF is one too.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        y += lineHeight_;
    }
}

}  // namespace warblex::display
