/*
 * Copies bytes through a circular buffer described by the position of the oldest byte and a fill
 * count. Each method holds the lock from start to end, so a Put and a Take on different threads
 * cannot interleave.
 */
#include "display/byte_ring.h"

#include <algorithm>

namespace warblex::display {

void ByteRing::Resize(size_t capacity) {
    platform::CriticalSectionLock hold(lock_);
    bytes_.assign(capacity, 0);
    head_ = 0;
    size_ = 0;
}

size_t ByteRing::Put(const uint8_t* data, size_t count) {
    platform::CriticalSectionLock hold(lock_);
    const size_t capacity = bytes_.size();
    count = std::min(count, capacity - size_);
    // With capacity 8, head_ 6 and size_ 5 the tail is 11 % 8 = 3. The zero test avoids a modulo
    // by zero; count is 0 then as well.
    size_t tail = capacity == 0 ? 0 : (head_ + size_) % capacity;
    for (size_t i = 0; i < count; ++i) {
        bytes_[tail] = data[i];
        tail = tail + 1 == capacity ? 0 : tail + 1;
    }
    size_ += count;
    return count;
}

size_t ByteRing::Take(uint8_t* out, size_t count) {
    platform::CriticalSectionLock hold(lock_);
    const size_t capacity = bytes_.size();
    count = std::min(count, size_);
    for (size_t i = 0; i < count; ++i) {
        out[i] = bytes_[head_];
        head_ = head_ + 1 == capacity ? 0 : head_ + 1;
    }
    size_ -= count;
    return count;
}

size_t ByteRing::size() const {
    platform::CriticalSectionLock hold(lock_);
    return size_;
}

size_t ByteRing::capacity() const {
    platform::CriticalSectionLock hold(lock_);
    return bytes_.size();
}

}  // namespace warblex::display
