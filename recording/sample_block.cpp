#include "recording/sample_block.h"

namespace warblex {

// Text is drawn by the display layer once it provides surfaces; until then there is nothing
// to draw on.
void SampleBlock::DrawStatus(int32_t, int32_t, int32_t, int32_t, int32_t, DrawingSurface*) {}

std::string SampleBlock::StatusText(int32_t) const {
    return {};
}

}  // namespace warblex
