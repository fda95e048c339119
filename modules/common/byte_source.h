#pragma once

#include <cstddef>
#include <cstdint>

namespace module_common {

// Random-access bytes to parse: a file, or a buffer already in memory.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // The length in bytes, or -1 when it cannot be had.
    virtual int64_t Size() const = 0;
    // Reads up to `size` bytes at `offset`; the count read (short only at the end), or -1.
    virtual int64_t ReadAt(int64_t offset, void* data, size_t size) const = 0;
};

}  // namespace module_common
