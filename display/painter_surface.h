#pragma once

#include <QPen>
#include <array>

#include "display/glyph_text.h"
#include "recording/drawing_surface.h"

class QImage;
class QPainter;

namespace warblex::display {

// The DrawingSurface of the views: lines through the QPainter that is active on a view's back
// buffer while it redraws, text straight into that image. Pens are kept once made, so that
// drawing a block allocates nothing.
class PainterSurface final : public DrawingSurface {
  public:
    explicit PainterSurface(const GlyphText& glyphs) : glyphs_(glyphs) {}

    // The painter and its image to draw on until the next call; nulls end drawing.
    void Begin(QPainter* painter, QImage* image) {
        painter_ = painter;
        image_ = image;
    }

    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PenStyle style, int32_t width,
                  SurfaceColor color) override;
    void SetTextColor(SurfaceColor color) override { textColor_ = color; }
    void DrawText(std::string_view text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  uint32_t alignment) override;

  private:
    struct CachedPen {
        PenStyle style = PenStyle::Solid;
        int32_t width = -1;
        SurfaceColor color;
        QPen pen;
    };
    const QPen& PenFor(PenStyle style, int32_t width, SurfaceColor color);

    const GlyphText& glyphs_;
    QPainter* painter_ = nullptr;
    QImage* image_ = nullptr;
    SurfaceColor textColor_;
    // The few pens the recorders ask for, made on first use; the oldest goes when a new one
    // is needed.
    std::array<CachedPen, 4> pens_;
    size_t nextPen_ = 0;
};

}  // namespace warblex::display
