#pragma once

#include <cstdint>
#include <string_view>

namespace warblex {

// A colour of the drawing surface, 8 bits per channel.
struct SurfaceColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const SurfaceColor&) const = default;
};

enum class PenStyle { Solid, Dotted };

// How text sits in its rectangle, from its top edge down: flags, or-ed together.
enum TextAlignment : uint32_t {
    kAlignLeft = 0x0,
    kAlignRight = 0x1,
    kAlignTop = 0x0,
};

// Where the recorders draw their status into a view's picture. The display layer implements it
// over its own drawing library, so that the recording pipeline stays free of one. Views hand a
// surface to SampleBlock::DrawStatus while they redraw, on the audio thread: nothing here may
// wait, and implementations allocate nothing per call.
//
// Coordinates are pixels of the view, x to the right and y downwards from the top left corner.
class DrawingSurface {
  public:
    virtual ~DrawingSurface() = default;

    // A line from (x0, y0) up to, not including, (x1, y1), as a device context draws, with a
    // pen of the given style, width and colour. The surface's own pen is unchanged afterwards.
    virtual void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PenStyle style,
                          int32_t width, SurfaceColor color) = 0;
    // The colour of the text drawn from now on.
    virtual void SetTextColor(SurfaceColor color) = 0;
    // `text` (UTF-8; CR LF, or LF alone, breaks lines) inside the rectangle from (left, top)
    // to (right, bottom), aligned by `alignment` (TextAlignment flags), with a transparent
    // background. What falls outside the rectangle is not drawn.
    virtual void DrawText(std::string_view text, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint32_t alignment) = 0;
};

}  // namespace warblex
