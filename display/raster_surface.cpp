/*
 * Turns line and text requests into pixels on the raster lent by Begin, and ignores them while
 * there is none. A line becomes one or more Raster::Line calls; text goes to GlyphText in the
 * colour last set.
 */
#include "display/raster_surface.h"

#include <cstdlib>

namespace warblex::display {

void RasterSurface::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PenStyle style,
                             int32_t width, SurfaceColor color) {
    if (raster_ == nullptr)
        return;
    const uint32_t rgb = Raster::Rgb(color.red, color.green, color.blue);
    const bool dotted = style == PenStyle::Dotted;
    // A wider pen as parallel one-pixel lines, side by side across the line's direction.
    const bool alongX = std::abs(x1 - x0) >= std::abs(y1 - y0);
    // Width 3 gives shifts -1, 0 and 1; width 2 gives 0 and 1, the extra line on the positive
    // side. Widths below 1 draw one line.
    for (int32_t offset = 0; offset < std::max(width, 1); ++offset) {
        const int32_t shift = offset - (std::max(width, 1) - 1) / 2;
        if (alongX)
            raster_->Line(x0, y0 + shift, x1, y1 + shift, rgb, dotted);
        else
            raster_->Line(x0 + shift, y0, x1 + shift, y1, rgb, dotted);
    }
}

void RasterSurface::DrawText(std::string_view text, int32_t left, int32_t top, int32_t right,
                             int32_t bottom, uint32_t alignment) {
    if (raster_ == nullptr)
        return;
    glyphs_.Draw(*raster_, text, Raster::Rgb(textColor_.red, textColor_.green, textColor_.blue),
                 left, top, right, bottom, alignment);
}

}  // namespace warblex::display
