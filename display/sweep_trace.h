#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "display/byte_ring.h"

namespace warblex::display {

// The plot view's trace: a sweep that overwrites its points from left to right and wraps
// around, one point per pixel, each the running average of `samplesPerPoint` samples (or the
// sample itself at one sample per point). x positions never move: point i is drawn at x = i.
class SweepTrace {
  public:
    static constexpr int32_t kPointCount = 2500;

    SweepTrace();

    // Takes the view's size (a trace wider than kPointCount points holds kPointCount), sizes
    // the ring the new values pass through and resets the trace. Allocates; not on the audio
    // thread.
    void Resize(int32_t width, int32_t height);
    void SetSamplesPerPoint(int32_t samples) { samplesPerPoint_ = samples; }
    // Builds the points of `samples` (at most one trace width of them; the rest of the block
    // is not drawn) and writes them into the trace. Answers whether any point was made; only
    // then is the drawn copy refreshed.
    bool Add(std::span<const int16_t> samples);

    // The rows of the points to draw, point i at x = i; empty until a block made a point.
    std::span<const int32_t> drawnRows() const {
        return std::span<const int32_t>(drawn_.data(), static_cast<size_t>(drawnCount_));
    }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    float scale() const { return scale_; }
    int32_t writeIndex() const { return writeIndex_; }
    int32_t samplesPerPoint() const { return samplesPerPoint_; }

  private:
    void Reset();
    // Averages the samples into point values and puts them into the ring.
    void BuildPoints(std::span<const int16_t> samples);
    // Moves the ring's values into the trace; answers whether there were any.
    bool ConvertPoints();

    int32_t samplesPerPoint_ = 1;
    int32_t width_ = 0;  // points of the trace: the view's width, at most kPointCount
    int32_t height_ = 0;
    float scale_ = 0.0f;
    int32_t average_ = 0;
    int32_t sampleCount_ = 0;
    std::array<int32_t, kPointCount> rows_{};
    int32_t writeIndex_ = 0;
    std::array<int32_t, kPointCount> drawn_{};
    int32_t drawnCount_ = 0;
    ByteRing ring_;
    // The bytes of one block's values on their way into and out of the ring.
    std::array<uint8_t, kPointCount * 2> staged_{};
};

}  // namespace warblex::display
