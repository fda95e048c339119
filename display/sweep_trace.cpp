#include "display/sweep_trace.h"

#include <algorithm>
#include <cstring>

namespace warblex::display {

SweepTrace::SweepTrace() {
    Reset();
}

void SweepTrace::Resize(int32_t width, int32_t height) {
    width_ = std::clamp(width, 0, kPointCount);
    height_ = std::max(height, 0);
    // 65535 / height as the original integer quotient; a view with no height has no scale
    // and gets no points.
    scale_ = height_ > 0 ? static_cast<float>(65535 / height_) : 0.0f;
    ring_.Resize(static_cast<size_t>(width_) * 2 + 40);
    Reset();
    // A trace drawn for the old size is not drawn into the new one.
    drawnCount_ = 0;
}

void SweepTrace::Reset() {
    rows_.fill(height_ / 2);
    writeIndex_ = 0;
    average_ = 0;
    sampleCount_ = 0;
}

bool SweepTrace::Add(std::span<const int16_t> samples) {
    if (samplesPerPoint_ <= 0 || width_ == 0 || scale_ == 0.0f)
        return false;
    BuildPoints(samples);
    if (!ConvertPoints())
        return false;
    // Only the first `width` points are ever drawn.
    std::copy_n(rows_.begin(), width_, drawn_.begin());
    drawnCount_ = width_;
    return true;
}

void SweepTrace::BuildPoints(std::span<const int16_t> samples) {
    // The values are gathered first and put into the ring at once: one lock per block.
    int32_t made = 0;
    size_t at = 0;
    while (at < samples.size() && made < width_) {
        // The samples before the one that completes the point only move the average: a run
        // without the point test, whose loop is the averaging's own dependency chain alone.
        const int64_t before = std::max<int64_t>(int64_t{samplesPerPoint_} - 1 - sampleCount_, 0);
        const size_t run = static_cast<size_t>(
            std::min<int64_t>(before, static_cast<int64_t>(samples.size() - at)));
        int32_t average = average_;
        for (size_t i = 0; i < run; ++i)
            average = (samples[at + i] + average) / 2;  // trunc((s + average) * 0.5)
        average_ = average;
        sampleCount_ += static_cast<int32_t>(run);
        at += run;
        if (at == samples.size())
            break;
        // This sample completes the point.
        const int16_t sample = samples[at++];
        average_ = (sample + average_) / 2;
        const int16_t value = samplesPerPoint_ > 1 ? static_cast<int16_t>(average_) : sample;
        std::memcpy(&staged_[static_cast<size_t>(made) * 2], &value, sizeof value);
        sampleCount_ = 0;
        average_ = sample;
        ++made;
    }
    ring_.Put(staged_.data(), static_cast<size_t>(made) * 2);
}

bool SweepTrace::ConvertPoints() {
    const size_t count = ring_.Take(staged_.data(), staged_.size()) / 2;
    for (size_t i = 0; i < count; ++i) {
        int16_t value;
        std::memcpy(&value, &staged_[i * 2], sizeof value);
        // value + 32767 in 32 bits, so that it cannot wrap around.
        rows_[static_cast<size_t>(writeIndex_)] =
            static_cast<int32_t>(static_cast<float>(value + 32767) / scale_);
        writeIndex_ = writeIndex_ + 1 >= width_ ? 0 : writeIndex_ + 1;
    }
    return count > 0;
}

}  // namespace warblex::display
