#pragma once

#include <cstdint>
#include <span>

namespace warblex {

// One element of a bird's chain. A block is a span of signed 16-bit mono samples (interleaved
// pairs for a stereo head); it belongs to the caller for the length of the call and is only
// read, so that every bird on the same channel sees what the device delivered. An element
// that passes a block on calls Process of `next` and returns its result.
//
// Start and Stop reach the whole chain: by default an element forwards them to `next`; an
// element with work of its own does it and then calls the base version. Start may allocate;
// Process runs on the audio thread and only computes.
class ProcessingElement {
  public:
    ProcessingElement() = default;
    virtual ~ProcessingElement() = default;
    ProcessingElement(const ProcessingElement&) = delete;
    ProcessingElement& operator=(const ProcessingElement&) = delete;

    virtual void Start() {
        if (next != nullptr)
            next->Start();
    }
    virtual void Stop() {
        if (next != nullptr)
            next->Stop();
    }
    virtual int32_t Process(std::span<const int16_t> block) = 0;

    ProcessingElement* next = nullptr;

  protected:
    // The next element's answer for the same block, or 0 at the end of the chain.
    int32_t ForwardToNext(std::span<const int16_t> block) {
        return next != nullptr ? next->Process(block) : 0;
    }
};

// Length of a block in bytes, the unit of the recorders' counters and of WAV data sizes.
inline int32_t ByteCountOf(std::span<const int16_t> block) {
    return static_cast<int32_t>(block.size_bytes());
}

// The whole samples of a block that an IO module delivered as a pointer and a byte count. A
// stray last byte is not a sample: passing it on would shift every later sample of a file by
// one byte. A negative count is an empty block.
inline std::span<const int16_t> WholeSamplesOf(const int16_t* samples, int32_t byteCount) {
    if (samples == nullptr || byteCount < 2)
        return {};
    return {samples, static_cast<size_t>(byteCount / 2)};
}

}  // namespace warblex
