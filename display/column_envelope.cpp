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
    for (const int16_t sample : samples) {
        maximum_ = std::max(maximum_, sample);
        minimum_ = std::min(minimum_, sample);
        ++sampleCount_;
        if (sampleCount_ >= samplesPerColumn_) {
            Append({RowOf(minimum_, height_), RowOf(maximum_, height_)});
            StartColumn();
        }
    }
}

}  // namespace warblex::display
