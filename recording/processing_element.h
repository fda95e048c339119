#pragma once

#include <cstdint>

namespace warblex {

// One element of a bird's processing chain. Blocks are signed 16-bit mono samples (interleaved
// pairs for a stereo head) with their length in bytes. An element that passes a block on calls
// Process of `next` and returns its result; Start and Stop reach the whole chain because elements
// with followers forward them.
//
// Start may allocate; Process runs on the audio thread and only computes.
class ProcessingElement {
  public:
    ProcessingElement() = default;
    virtual ~ProcessingElement() = default;
    ProcessingElement(const ProcessingElement&) = delete;
    ProcessingElement& operator=(const ProcessingElement&) = delete;

    virtual void Start() {}
    virtual void Stop() {}
    virtual int32_t Process(int16_t* samples, int32_t bytes) = 0;

    ProcessingElement* next = nullptr;

  protected:
    // The next element's answer for the same block, or 0 at the end of the chain.
    int32_t ForwardToNext(int16_t* samples, int32_t bytes) {
        return next != nullptr ? next->Process(samples, bytes) : 0;
    }
};

}  // namespace warblex
