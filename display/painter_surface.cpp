/*
 * Draws lines on the painter lent by Begin, with pens from a small cache, and does nothing while
 * there is no painter. DrawLine puts the painter's own pen back afterwards.
 */
#include "display/painter_surface.h"

#include <QPainter>

namespace warblex::display {

// The reference points into the cache and a later miss may overwrite that slot, so use it before
// asking for another pen.
const QPen& PainterSurface::PenFor(PenStyle style, int32_t width, SurfaceColor color) {
    for (const CachedPen& cached : pens_) {
        if (cached.width == width && cached.style == style && cached.color == color)
            return cached.pen;
    }
    // Slots are reused in turn, 0 to 3 and then 0 again, however recently one was used.
    CachedPen& made = pens_[nextPen_];
    nextPen_ = (nextPen_ + 1) % pens_.size();
    made.style = style;
    made.width = width;
    made.color = color;
    made.pen = QPen(QColor(color.red, color.green, color.blue), width,
                    style == PenStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
    return made.pen;
}

void PainterSurface::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PenStyle style,
                              int32_t width, SurfaceColor color) {
    if (painter_ == nullptr)
        return;
    const QPen previous = painter_->pen();
    painter_->setPen(PenFor(style, width, color));
    painter_->drawLine(x0, y0, x1, y1);
    painter_->setPen(previous);
}

void PainterSurface::DrawText(std::string_view text, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, uint32_t alignment) {
    if (image_ == nullptr)
        return;
    glyphs_.Draw(*image_, text, textColor_, left, top, right, bottom, alignment);
}

}  // namespace warblex::display
