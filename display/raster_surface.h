#pragma once

#include "display/glyph_text.h"
#include "display/raster.h"
#include "recording/drawing_surface.h"

namespace warblex::display {

// The DrawingSurface the views hand to the recorders while they redraw: lines and text go
// straight into the back buffer's pixels.
class RasterSurface final : public DrawingSurface {
  public:
    explicit RasterSurface(const GlyphText& glyphs) : glyphs_(glyphs) {}

    // The raster to draw on until the next call; null ends drawing.
    void Begin(Raster* raster) { raster_ = raster; }

    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PenStyle style, int32_t width,
                  SurfaceColor color) override;
    void SetTextColor(SurfaceColor color) override { textColor_ = color; }
    void DrawText(std::string_view text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  uint32_t alignment) override;

  private:
    const GlyphText& glyphs_;
    Raster* raster_ = nullptr;
    SurfaceColor textColor_;
};

}  // namespace warblex::display
