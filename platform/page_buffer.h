#pragma once

#include <cstddef>

namespace platform {

// A large buffer taken straight from the system in whole pages and given back to it when the
// buffer goes, so that buffers made and freed with every run never stay with the heap. Pages
// cost memory only once they are written. Not copyable.
class PageBuffer {
  public:
    PageBuffer() = default;
    // At least `bytes` bytes; empty (data() null) when the system refuses.
    explicit PageBuffer(size_t bytes);
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    void* data() const { return data_; }
    size_t size() const { return size_; }

  private:
    void Release();

    void* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace platform
