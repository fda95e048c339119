#pragma once

#include <atomic>
#include <cstdint>

namespace warblex {

// The process-wide gate of the stream callbacks. While it is 0 the input and output callbacks
// of every input group return at once without touching any bird.
//
// Only the engine writes it, on the host's thread: 0 before streams are started or stopped and
// before chains are built or destroyed, 1 only after every group has started and every display
// is on. Module threads read it without a lock, so a callback sees either a fully running engine
// or nothing to do.
inline std::atomic<int32_t> deliveryEnabled{0};

}  // namespace warblex
