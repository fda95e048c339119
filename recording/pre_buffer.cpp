#include "recording/pre_buffer.h"

#include <algorithm>
#include <cstring>

#include "recording/processing_element.h"

namespace warblex {

void PreBuffer::Resize(int32_t bytes) {
    oldest_ = 0;
    if (bytes <= 0) {
        data_.reset();
        size_ = 0;
        return;
    }
    // Two spare bytes, as in the original window layout; they are never read.
    data_ = std::make_unique<uint8_t[]>(static_cast<size_t>(bytes) + 2);
    size_ = bytes;
}

void PreBuffer::Clear() {
    if (size_ > 0)
        std::memset(data_.get(), 0, static_cast<size_t>(size_));
    oldest_ = 0;
}

void PreBuffer::Push(const void* source, int32_t bytes) {
    if (bytes <= 0 || size_ == 0)
        return;
    const uint8_t* from = static_cast<const uint8_t*>(source);
    if (bytes >= size_) {
        std::memcpy(data_.get(), from + (bytes - size_), static_cast<size_t>(size_));
        oldest_ = 0;
        return;
    }
    // The new bytes overwrite the oldest ones, wrapping at the end of the ring.
    const int32_t first = std::min(bytes, size_ - oldest_);
    std::memcpy(data_.get() + oldest_, from, static_cast<size_t>(first));
    std::memcpy(data_.get(), from + first, static_cast<size_t>(bytes - first));
    oldest_ = (oldest_ + bytes) % size_;
}

void PreBuffer::CopyTo(void* target) const {
    uint8_t* to = static_cast<uint8_t*>(target);
    const int32_t tail = size_ - oldest_;
    std::memcpy(to, data_.get() + oldest_, static_cast<size_t>(tail));
    std::memcpy(to + tail, data_.get(), static_cast<size_t>(oldest_));
}

void PreBuffer::WriteTo(ProcessingElement& sink) const {
    if (size_ == 0)
        return;
    uint8_t* base = data_.get();
    auto emit = [&sink](uint8_t* bytes, int32_t count) {
        if (count > 0)
            sink.Process(reinterpret_cast<int16_t*>(bytes), count);
    };
    const int32_t older = size_ - oldest_;  // bytes from the oldest to the end of the ring
    const int32_t newer = oldest_;          // bytes from the start of the ring to the newest
    if (newer == 0) {
        emit(base, size_);
        return;
    }
    if (older >= 2 && newer >= 2) {
        emit(base + oldest_, older);
        emit(base, newer);
        return;
    }
    // After odd-length blocks one piece can be a single byte, which a writer would drop; that
    // byte travels together with its neighbour in a two-byte stitch instead.
    uint8_t stitch[2];
    if (older == 1) {
        stitch[0] = base[size_ - 1];
        stitch[1] = base[0];
        emit(stitch, 2);
        emit(base + 1, newer - 1);
    } else {
        emit(base + oldest_, older - 1);
        stitch[0] = base[size_ - 1];
        stitch[1] = base[0];
        emit(stitch, 2);
    }
}

}  // namespace warblex
