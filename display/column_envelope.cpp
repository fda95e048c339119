#include "display/column_envelope.h"

#include <algorithm>

namespace warblex::display {

void ColumnEnvelope::Resize(int32_t width, int32_t height) {
    width_ = std::max(width, 0);
    // Taller views would overflow RowOf's 32-bit product.
    height_ = std::clamp(height, 0, 32767);
    ring_.assign(static_cast<size_t>(width_), Column{0, 0});
    first_ = 0;
    count_ = 0;
    sampleCount_ = 0;
}

void ColumnEnvelope::StartColumn() {
    sampleCount_ = 0;
    maximum_ = -32767;
    minimum_ = 32767;
}

void ColumnEnvelope::Append(Column column) {
    if (width_ == 0)
        return;
    if (count_ < width_) {
        const int32_t slot = first_ + count_;
        ring_[static_cast<size_t>(slot >= width_ ? slot - width_ : slot)] = column;
        ++count_;
        return;
    }
    ring_[static_cast<size_t>(first_)] = column;
    first_ = first_ + 1 == width_ ? 0 : first_ + 1;
}

void ColumnEnvelope::Accumulate(std::span<const int16_t> samples) {
    // The samples up to the end of the current column at a time: the extremes of such a run
    // are a plain reduction that the compiler turns into vector code.
    size_t at = 0;
    while (at < samples.size()) {
        const int64_t room = std::max<int64_t>(int64_t{samplesPerColumn_} - sampleCount_, 1);
        const size_t run =
            static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(samples.size() - at)));
        int16_t maximum = maximum_, minimum = minimum_;
        const int16_t* const begin = samples.data() + at;
        for (size_t i = 0; i < run; ++i) {
            maximum = std::max(maximum, begin[i]);
            minimum = std::min(minimum, begin[i]);
        }
        maximum_ = maximum;
        minimum_ = minimum;
        sampleCount_ += static_cast<int32_t>(run);
        at += run;
        if (sampleCount_ >= samplesPerColumn_) {
            Append({RowOf(minimum_, height_), RowOf(maximum_, height_)});
            StartColumn();
        }
    }
}

}  // namespace warblex::display
