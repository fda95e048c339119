#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/critical_section.h"

namespace warblex::display {

// A ring of bytes with a lock of its own: the plot view's new point values pass through it
// between averaging and conversion. Room is made by Resize (GUI thread, allocates); Put and
// Take only copy.
class ByteRing {
  public:
    // Empties the ring and gives it room for `capacity` bytes.
    void Resize(size_t capacity);
    // Appends what fits of `data`; answers how many bytes were taken.
    size_t Put(const uint8_t* data, size_t count);
    // Moves up to `count` of the oldest bytes into `out`; answers how many.
    size_t Take(uint8_t* out, size_t count);
    size_t size() const;
    size_t capacity() const;

  private:
    mutable platform::CriticalSection lock_;
    std::vector<uint8_t> bytes_;
    size_t head_ = 0;  // oldest byte
    size_t size_ = 0;
};

}  // namespace warblex::display
