#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace warblex {

class DrawingSurface;

// What a view reads of a recorder: the block being shown and the recorder's status text.
class SampleBlock {
  public:
    SampleBlock() = default;
    virtual ~SampleBlock() = default;
    SampleBlock(const SampleBlock&) = delete;
    SampleBlock& operator=(const SampleBlock&) = delete;

    // Draws the recorder's status into the rectangle of `surface`. Views call it while they
    // redraw, on the audio thread inside Feed.
    virtual void DrawStatus(int32_t displayMode, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, DrawingSurface* surface);

    // The status lines (CR LF between lines) that DrawStatus shows in `displayMode`; empty
    // when the mode shows none.
    virtual std::string StatusText(int32_t displayMode) const;

    const int16_t* samples = nullptr;
    int32_t bytes = 0;

  protected:
    // Draws status lines as the recorders do: from the rectangle's top left corner, one line
    // per CR LF. Nothing for empty text or no surface.
    static void DrawStatusLines(DrawingSurface* surface, std::string_view lines, int32_t left,
                                int32_t top, int32_t right, int32_t bottom);
};

}  // namespace warblex
