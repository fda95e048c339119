/*
 * Writes 32-bit pixels straight into an image's memory, whose address, stride and size the
 * constructor takes once. Polyline draws through Line, which hands solid vertical lines to
 * VerticalRun, walks a pointer when both ends are inside, and otherwise lets Plot test each pixel.
 * An unsupported format leaves the size at 0, so nothing is written.
 */
#include "display/raster.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace warblex::display {

Raster::Raster(QImage& image) {
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32)
        return;
    // Non-const bits() first detaches an image that shares its pixels, so other copies of it stay
    // unchanged.
    pixels_ = reinterpret_cast<uint32_t*>(image.bits());
    stride_ = static_cast<size_t>(image.bytesPerLine()) / sizeof(uint32_t);
    width_ = image.width();
    height_ = image.height();
}

void Raster::Fill(uint32_t rgb) {
    for (int32_t y = 0; y < height_; ++y)
        std::fill_n(pixels_ + static_cast<size_t>(y) * stride_, width_, rgb);
}

void Raster::VerticalRun(int32_t x, int32_t from, int32_t to, uint32_t rgb) {
    if (x < 0 || x >= width_ || from == to)
        return;
    // From 5 to 2 covers rows 5, 4 and 3, so low is 3 and high is 5. A run wholly outside ends
    // with low above high and draws nothing.
    int32_t low = from < to ? from : to + 1;
    int32_t high = from < to ? to - 1 : from;
    low = std::max(low, 0);
    high = std::min(high, height_ - 1);
    for (int32_t y = low; y <= high; ++y)
        pixels_[static_cast<size_t>(y) * stride_ + static_cast<size_t>(x)] = rgb;
}

void Raster::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb, bool dotted) {
    if (pixels_ == nullptr)
        return;
    if (x0 == x1 && !dotted) {
        VerticalRun(x0, y0, y1, rgb);  // the scrolling view's columns: most of its pixels
        return;
    }
    // Bresenham along the longer axis, the end point left out.
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const int32_t steps = std::max(dx, dy);
    // For (0,0) to (4,2) the error starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1).
    int32_t error = (dx > dy ? dx : -dy) / 2;
    const auto inside = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    };
    if (!dotted && inside(x0, y0) && inside(x1, y1)) {
        // Wholly inside (the common case): walk a pointer, no test per pixel.
        uint32_t* pixel = pixels_ + static_cast<size_t>(y0) * stride_ + static_cast<size_t>(x0);
        const ptrdiff_t rowStep = sy * static_cast<ptrdiff_t>(stride_);
        for (int32_t i = 0; i < steps; ++i) {
            *pixel = rgb;
            // Both tests need the error from before this step; the x step's change must not decide
            // the y step.
            const int32_t before = error;
            if (before > -dx) {
                error -= dy;
                pixel += sx;
            }
            if (before < dy) {
                error += dx;
                pixel += rowStep;
            }
        }
        return;
    }
    int32_t x = x0, y = y0;
    for (int32_t i = 0; i < steps; ++i) {
        // Dots are counted from the line's start, clipped pixels included, so clipping does not
        // shift the pattern.
        if (!dotted || i % 2 == 0)
            Plot(x, y, rgb);
        const int32_t before = error;
        if (before > -dx) {
            error -= dy;
            x += sx;
        }
        if (before < dy) {
            error += dx;
            y += sy;
        }
    }
}

void Raster::Polyline(std::span<const RasterPoint> points, uint32_t rgb) {
    for (size_t i = 1; i < points.size(); ++i)
        Line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, rgb);
}

}  // namespace warblex::display
