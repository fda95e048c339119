#pragma once

#include <QFont>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "recording/drawing_surface.h"

namespace warblex::display {

class Raster;

// Short status texts in one font, drawn straight into a Raster: lines broken at CR LF (or a
// lone CR or LF), left- or right-aligned in a rectangle and clipped to it.
//
// The glyphs of code points 32 to 255 are rendered once, on the GUI thread, into one-bit masks;
// drawing then only copies pixels, so it allocates nothing and never touches Qt's font engines
// (which belong to the thread that uses them) from an audio thread. Other code points are
// drawn as '?'.
class GlyphText {
  public:
    explicit GlyphText(const QFont& font);
    GlyphText(const GlyphText&) = delete;
    GlyphText& operator=(const GlyphText&) = delete;

    // The glyphs of the views' status font, made on first use (GUI thread) and shared.
    static const GlyphText& StatusFont();

    void Draw(Raster& raster, std::string_view text, uint32_t rgb, int32_t left, int32_t top,
              int32_t right, int32_t bottom, uint32_t alignment) const;
    // Width in pixels of one line of text (no line breaks).
    int32_t LineWidth(std::string_view line) const;
    int32_t lineHeight() const { return lineHeight_; }

  private:
    struct Glyph {
        int32_t advance = 0;
        size_t rows = 0;  // offset of the glyph's first row in rows_
        // Rows with ink, from inkTop to inkBottom (exclusive); none when they are equal.
        int32_t inkTop = 0;
        int32_t inkBottom = 0;
    };
    // Cells are drawn this many pixels left of the pen position, so that glyph parts left of
    // the origin survive.
    static constexpr int32_t kPad = 2;
    // A row of a cell is one 32-bit mask, bit x for column x.
    static constexpr int32_t kMaxCellWidth = 32;

    const Glyph& GlyphOf(uint32_t codePoint) const;
    void DrawLine(Raster& raster, std::string_view line, uint32_t rgb, int32_t x, int32_t y,
                  int32_t left, int32_t top, int32_t right, int32_t bottom) const;

    int32_t lineHeight_ = 0;
    int32_t cellWidth_ = 0;
    std::array<Glyph, 256> glyphs_{};
    // lineHeight_ row masks per glyph.
    std::vector<uint32_t> rows_;
};

}  // namespace warblex::display
