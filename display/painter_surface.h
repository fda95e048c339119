#pragma once

#include <QColor>
#include <QPen>
#include <array>

#include "display/glyph_text.h"
#include "recording/drawing_surface.h"

class QPainter;

namespace warblex::display {

// The DrawingSurface of the views: draws through the QPainter that is active on a view's back
// buffer while it redraws. Pens are kept once made, and text is laid out from a glyph table,
// so that drawing a block allocates nothing.
class PainterSurface final : public DrawingSurface {
  public:
    // Text is drawn in `text`'s font.
    explicit PainterSurface(GlyphText& text) : text_(text) {}

    // The painter to draw with until the next call; null ends drawing.
    void Begin(QPainter* painter) { painter_ = painter; }

    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PenStyle style, int32_t width,
                  SurfaceColor color) override;
    void SetTextColor(SurfaceColor color) override;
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

    GlyphText& text_;
    QPainter* painter_ = nullptr;
    QColor textColor_{0, 0, 0};
    // The few pens the recorders ask for, made on first use; the oldest goes when a new one
    // is needed.
    std::array<CachedPen, 4> pens_;
    size_t nextPen_ = 0;
};

}  // namespace warblex::display
