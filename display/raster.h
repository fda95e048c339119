#pragma once

#include <cstdint>
#include <span>

class QImage;

namespace warblex::display {

struct RasterPoint {
    int32_t x;
    int32_t y;
};

// One-pixel drawing straight into the pixels of an RGB32 image, clipped to it, as a memory
// device context draws with a cosmetic pen: a line covers its start and not its end, so the
// segments of a path meet without overlap and a path's last point is not drawn.
//
// The views draw every block with it rather than through QPainter: the raster engine hands
// each pixel of a steep line to its span functions one by one, which made a full scrolling
// view cost milliseconds per block; here a pixel is one store. Nothing allocates.
class Raster {
  public:
    // Draws into `image`, which must be RGB32 (or ARGB32) and stay alive and unshared while the
    // raster is used; another format gives a raster that draws nothing.
    explicit Raster(QImage& image);

    static constexpr uint32_t Rgb(uint8_t red, uint8_t green, uint8_t blue) {
        return 0xFF000000u | (uint32_t{red} << 16) | (uint32_t{green} << 8) | uint32_t{blue};
    }

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    void Fill(uint32_t rgb);
    void Plot(int32_t x, int32_t y, uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            pixels_[static_cast<size_t>(y) * stride_ + static_cast<size_t>(x)] = rgb;
    }
    // From (x0, y0) up to, not including, (x1, y1). A dotted line lights every other pixel,
    // starting with the first.
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb, bool dotted = false);
    // Lines through the points in order.
    void Polyline(std::span<const RasterPoint> points, uint32_t rgb);

  private:
    // Column x from row `from` towards row `to`, `to` left out.
    void VerticalRun(int32_t x, int32_t from, int32_t to, uint32_t rgb);

    uint32_t* pixels_ = nullptr;
    size_t stride_ = 0;  // pixels per row
    int32_t width_ = 0;
    int32_t height_ = 0;
};

}  // namespace warblex::display
