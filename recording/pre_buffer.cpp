/*
 * Keeps the latest samples in a ring where oldest_ marks both the start of reading and the place
 * of the next write. There is no lock here, so callers must keep pushes, reads and resizes apart.
 */
#include "recording/pre_buffer.h"

#include <algorithm>
#include <cstring>

#include "recording/processing_element.h"

namespace warblex {

void PreBuffer::Resize(int32_t samples) {
    oldest_ = 0;
    if (samples <= 0) {
        data_.reset();
        size_ = 0;
        return;
    }
    // Zeroed by make_unique, so a window not yet filled reads as silence followed by the samples
    // pushed.
    data_ = std::make_unique<int16_t[]>(static_cast<size_t>(samples));
    size_ = samples;
}

void PreBuffer::Clear() {
    if (size_ > 0)
        std::fill_n(data_.get(), size_, int16_t{0});
    oldest_ = 0;
}

void PreBuffer::Push(std::span<const int16_t> block) {
    if (block.empty() || size_ == 0)
        return;
    const int32_t count = static_cast<int32_t>(block.size());
    const int16_t* from = block.data();
    if (count >= size_) {
        std::copy_n(from + (count - size_), size_, data_.get());
        oldest_ = 0;
        return;
    }
    // The new samples overwrite the oldest ones, wrapping at the end of the ring.
    const int32_t first = std::min(count, size_ - oldest_);
    // With size_ 5 and oldest_ 3, a block of 4 fills indexes 3 and 4, then 0 and 1, and leaves
    // oldest_ at 2.
    std::copy_n(from, first, data_.get() + oldest_);
    std::copy_n(from + first, count - first, data_.get());
    oldest_ = (oldest_ + count) % size_;
}

void PreBuffer::CopyTo(int16_t* target) const {
    const int32_t tail = size_ - oldest_;
    std::copy_n(data_.get() + oldest_, tail, target);
    std::copy_n(data_.get(), oldest_, target + tail);
}

void PreBuffer::WriteTo(ProcessingElement& sink) const {
    if (size_ == 0)
        return;
    const int16_t* base = data_.get();
    // The pieces point into the ring itself, so the sink must take what it needs before Process
    // returns.
    sink.Process(std::span<const int16_t>(base + oldest_, static_cast<size_t>(size_ - oldest_)));
    if (oldest_ > 0)
        sink.Process(std::span<const int16_t>(base, static_cast<size_t>(oldest_)));
}

}  // namespace warblex
