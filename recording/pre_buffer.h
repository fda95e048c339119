#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace warblex {

class ProcessingElement;

// A sliding window over the most recent `size` samples of a channel, oldest first.
//
// The window is kept in a ring so that a push costs only the samples pushed, however long the
// window is (a two-minute window is 10 MB and must not be moved per block). Reading it out
// yields the same samples, oldest first, as a contiguous window would.
class PreBuffer {
  public:
    PreBuffer() = default;
    PreBuffer(const PreBuffer&) = delete;
    PreBuffer& operator=(const PreBuffer&) = delete;

    // A zero-filled window of `samples` samples; 0 or less frees it. Allocates: never call it
    // for a block.
    void Resize(int32_t samples);
    // Zero-fills the window.
    void Clear();
    // Appends a block: the oldest samples drop out; a block at least as long as the window
    // leaves only its own last `size` samples.
    void Push(std::span<const int16_t> block);
    // Writes the whole window, oldest sample first, to `sink` through its Process, in at most
    // two pieces.
    void WriteTo(ProcessingElement& sink) const;
    // Copies the window, oldest sample first, into `target` (`size` samples).
    void CopyTo(int16_t* target) const;

    // Samples in the window.
    int32_t size() const { return size_; }

  private:
    std::unique_ptr<int16_t[]> data_;
    int32_t size_ = 0;
    int32_t oldest_ = 0;  // ring index of the oldest sample; the newest is just before it
};

}  // namespace warblex
