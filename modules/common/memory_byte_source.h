/*
 * Serves reads by copying from memory it does not own; nothing is kept between reads, as each
 * names its own offset.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <span>

#include "modules/common/byte_source.h"

namespace module_common {

// Bytes held by the caller, who keeps them alive while this object is used.
class MemoryByteSource : public ByteSource {
  public:
    explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
    int64_t ReadAt(int64_t offset, void* data, size_t size) const override {
        // Tested first, since the unsigned cast below would turn a negative offset into a huge one
        // and give 0.
        if (offset < 0)
            return -1;
        if (static_cast<uint64_t>(offset) >= bytes_.size())
            return 0;
        // Cuts the read at the end: of 10 bytes, a read of 4 at offset 8 gives 2.
        size_t count = std::min(size, bytes_.size() - static_cast<size_t>(offset));
        std::memcpy(data, bytes_.data() + offset, count);
        return static_cast<int64_t>(count);
    }

  private:
    std::span<const uint8_t> bytes_;
};

}  // namespace module_common
