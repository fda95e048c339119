/*
 * Default status for a block that has none: drawing does nothing and the text is empty, while
 * overriding classes pass finished lines to the shared helper for top-left drawing.
 */
#include "recording/sample_block.h"

#include "recording/drawing_surface.h"

namespace warblex {

void SampleBlock::DrawStatus(int32_t, int32_t, int32_t, int32_t, int32_t, DrawingSurface*) {}

std::string SampleBlock::StatusText(int32_t) const {
    return {};
}

void SampleBlock::DrawStatusLines(DrawingSurface* surface, std::string_view lines, int32_t left,
                                  int32_t top, int32_t right, int32_t bottom) {
    if (surface != nullptr && !lines.empty())
        surface->DrawText(lines, left, top, right, bottom, kAlignLeft | kAlignTop);
}

}  // namespace warblex
