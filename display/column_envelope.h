#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace warblex::display {

// The scrolling view's picture as numbers: one column per pixel, each the rows of the smallest
// and the largest sample of `samplesPerColumn` samples, oldest column first. A full window
// drops its oldest column for each new one, so the picture moves one pixel left per column.
class ColumnEnvelope {
  public:
    struct Column {
        int32_t minimumY;
        int32_t maximumY;
        bool operator==(const Column&) const = default;
    };

    // Row of sample value `value` in a view `height` pixels high: positive values lie in the
    // lower half. 32-bit arithmetic, exact for heights up to 32767.
    static int32_t RowOf(int32_t value, int32_t height) { return (value + 32768) * height / 65536; }

    // Takes the view's size, makes room for `width` columns (all empty) and starts a new
    // column. Allocates; not on the audio thread.
    void Resize(int32_t width, int32_t height);
    void SetSamplesPerColumn(int32_t samples) { samplesPerColumn_ = samples; }
    // Adds the samples to the current column; each completed column is appended. A partial
    // column carries over to the next call.
    void Accumulate(std::span<const int16_t> samples);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t samplesPerColumn() const { return samplesPerColumn_; }
    // Completed columns in the window.
    int32_t count() const { return count_; }
    // Column `index` counted from the oldest (0) to the newest (count() - 1).
    const Column& column(int32_t index) const {
        const int32_t slot = first_ + index;
        return ring_[static_cast<size_t>(slot >= width_ ? slot - width_ : slot)];
    }

  private:
    void Append(Column column);
    void StartColumn();

    int32_t samplesPerColumn_ = 900;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t sampleCount_ = 0;
    int16_t minimum_ = 32767;
    int16_t maximum_ = -32767;
    // The window as a ring of `width_` slots: `count_` columns from `first_` on, wrapping.
    // Dropping the oldest column moves `first_` instead of every other column.
    std::vector<Column> ring_;
    int32_t first_ = 0;
    int32_t count_ = 0;
};

}  // namespace warblex::display
