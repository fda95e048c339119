#pragma once

#include <cstdint>
#include <memory>

namespace warblex {

class ProcessingElement;

// A sliding window over the most recent `size` raw bytes of a channel, oldest first.
//
// The window is kept in a ring so that a push costs only the bytes pushed, however long the
// window is (a two-minute window is 10 MB and must not be moved per block). Reading it out
// yields the same bytes, oldest first, as a contiguous window would.
class PreBuffer {
  public:
    PreBuffer() = default;
    PreBuffer(const PreBuffer&) = delete;
    PreBuffer& operator=(const PreBuffer&) = delete;

    // A zero-filled window of `bytes` bytes; 0 or less frees it. Allocates: never call it for
    // a block.
    void Resize(int32_t bytes);
    // Zero-fills the window.
    void Clear();
    // Appends `bytes` bytes: the oldest ones drop out; a block at least as long as the window
    // leaves only its own last `size` bytes.
    void Push(const void* source, int32_t bytes);
    // Writes the whole window, oldest byte first, to `sink` through its Process. The ring
    // comes out in at most three pieces, none shorter than one sample, so a sink that ignores
    // pieces below 2 bytes still receives every byte.
    void WriteTo(ProcessingElement& sink) const;
    // Copies the window, oldest byte first, into `target` (`size` bytes).
    void CopyTo(void* target) const;

    int32_t size() const { return size_; }

  private:
    std::unique_ptr<uint8_t[]> data_;
    int32_t size_ = 0;
    int32_t oldest_ = 0;  // ring offset of the oldest byte; the newest is just before it
};

}  // namespace warblex
