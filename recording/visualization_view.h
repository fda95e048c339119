#pragma once

#include <cstdint>

namespace warblex {

class SampleBlock;

// A view that shows a bird's blocks as they arrive. The display layer implements it; a
// DisplayLink feeds the one its panel currently shows.
class VisualizationView {
  public:
    virtual ~VisualizationView() = default;

    // A block to draw in `displayMode` (1 to 3), or no block with `endOfStream` set when the
    // recorder stops or the link switches away. Runs on the audio thread.
    virtual void Feed(SampleBlock* block, int32_t displayMode, bool endOfStream) = 0;
    // Frees the view's off-screen image when it is no longer shown.
    virtual void ReleaseBackBuffer() = 0;
};

}  // namespace warblex
