/*
 * Renders glyphs with Qt into one-bit row masks, then draws text by plotting their set bits. The
 * constructor does the font work and fills the tables, which drawing only reads. Draw splits the
 * text into lines, finds where each begins and passes it to DrawLine, which decodes the UTF-8,
 * looks up the glyphs and plots what lies inside the clip. LineWidth decodes and looks up in the
 * same way, so a right-aligned line starts exactly its summed advances left of the edge.
 */
#include "display/glyph_text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <bit>

#include "display/raster.h"

namespace warblex::display {
namespace {

// The next code point of UTF-8 `text` from `position` on, which it advances; malformed
// sequences give one '?' per byte.
uint32_t NextCodePoint(std::string_view text, size_t& position) {
    // char may be signed; as uint8_t, bytes from 0x80 up compare as such and not as negative
    // numbers.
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
        // A continuation byte or 0xF8 and above cannot start a sequence. Advancing even here is
        // what ends the callers' loops.
        ++position;
        return '?';
    }
    // The text ends inside the sequence: only the lead byte is consumed, and the bytes after it
    // are decoded on their own next.
    if (position + length > text.size()) {
        ++position;
        return '?';
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(position + i) & 0xC0) != 0x80) {
            ++position;
            return '?';
        }
        // Each continuation byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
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
    // Padding goes on both sides of the widest advance. The cap keeps a row within its 32-bit
    // mask; pixels further right are cut off.
    cellWidth_ = std::min(widest + 2 * kPad, kMaxCellWidth);
    rows_.assign(static_cast<size_t>(lineHeight_) * glyphs_.size(), 0);
    QImage cell(cellWidth_, lineHeight_, QImage::Format_Grayscale8);
    for (uint32_t c = 32; c < glyphs_.size(); ++c) {
        cell.fill(0);
        QPainter painter(&cell);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(kPad, metrics.ascent(), QString(QChar(c)));
        // The painter has to finish before the cell's pixels are read.
        painter.end();
        Glyph& glyph = glyphs_[c];
        glyph.advance = metrics.horizontalAdvance(QChar(c));
        glyph.rows = static_cast<size_t>(c) * static_cast<size_t>(lineHeight_);
        // Starts past the last row so that the first row with ink lowers it. A glyph without ink
        // keeps inkBottom 0, and the min after the loop brings inkTop down to 0, an empty range.
        glyph.inkTop = lineHeight_;
        for (int32_t y = 0; y < lineHeight_; ++y) {
            const uchar* row = cell.constScanLine(y);
            uint32_t mask = 0;
            // Half brightness or more counts as ink: ink in columns 1 and 3 gives the mask 0b1010.
            for (int32_t x = 0; x < cellWidth_; ++x)
                mask |= row[x] >= 128 ? 1u << x : 0u;
            rows_[glyph.rows + static_cast<size_t>(y)] = mask;
            if (mask != 0) {
                glyph.inkTop = std::min(glyph.inkTop, y);
                glyph.inkBottom = y + 1;
            }
        }
        glyph.inkTop = std::min(glyph.inkTop, glyph.inkBottom);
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

void GlyphText::DrawLine(Raster& raster, std::string_view line, uint32_t rgb, int32_t x, int32_t y,
                         int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    // The clip is the rectangle cut down to the raster. If nothing is left of it, the column or
    // row range below comes out empty.
    const int32_t clipLeft = std::max(left, 0);
    const int32_t clipRight = std::min(right, raster.width());
    const int32_t clipTop = std::max(top, 0);
    const int32_t clipBottom = std::min(bottom, raster.height());
    for (size_t position = 0; position < line.size() && x < clipRight;) {
        const uint32_t codePoint = NextCodePoint(line, position);
        const Glyph& glyph = GlyphOf(codePoint);
        const int32_t cellLeft = x - kPad;
        // The columns of the cell inside the clip, as a mask.
        const int32_t from = std::max(clipLeft - cellLeft, 0);
        const int32_t to = std::min(clipRight - cellLeft, cellWidth_);
        // The pen moves on before the skip below, so glyphs hidden left of the clip still push the
        // later ones to their places.
        x += glyph.advance;
        if (codePoint < 32 || from >= to)
            continue;
        // Bits below `to` without the bits below `from`: 2 and 5 give 0b11111 & ~0b11 = 0b11100. A
        // shift by 32 is undefined for a 32-bit value, hence the separate cases.
        const uint32_t visible =
            (to >= 32 ? ~0u : (1u << to) - 1u) & ~(from >= 32 ? ~0u : (1u << from) - 1u);
        // The clip in rows of the cell: with clipTop 10 and y 7, drawing starts at row 3 or lower
        // down.
        const int32_t rowFrom = std::max(glyph.inkTop, clipTop - y);
        const int32_t rowTo = std::min(glyph.inkBottom, clipBottom - y);
        for (int32_t row = rowFrom; row < rowTo; ++row) {
            // Visits only set bits, lowest first: 0b10100 plots column 2, `bits & (bits - 1)`
            // leaves 0b10000, then column 4 follows.
            for (uint32_t bits = rows_[glyph.rows + static_cast<size_t>(row)] & visible; bits != 0;
                 bits &= bits - 1)
                raster.Plot(cellLeft + std::countr_zero(bits), y + row, rgb);
        }
    }
}

void GlyphText::Draw(Raster& raster, std::string_view text, uint32_t rgb, int32_t left, int32_t top,
                     int32_t right, int32_t bottom, uint32_t alignment) const {
    int32_t y = top;
    size_t start = 0;
    // `<=` lets an empty text or one that ends in a break pass through as an empty last line. A
    // line that starts above `bottom` is still drawn, with its lower rows clipped.
    while (start <= text.size() && y < bottom) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const int32_t x = (alignment & kAlignRight) != 0 ? right - LineWidth(line) : left;
        DrawLine(raster, line, rgb, x, y, left, top, right, bottom);
        if (end == text.size())
            break;
        // CR LF is one break; a lone CR or LF is one too.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        y += lineHeight_;
    }
}

}  // namespace warblex::display
