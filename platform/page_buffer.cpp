/*
 * Holds one private anonymous mapping, or null and 0 when there is none. The destructor and move
 * assignment both unmap through Release, and a move empties its source so that one mapping is not
 * unmapped twice.
 */
#include "platform/page_buffer.h"

#include <sys/mman.h>

#include <utility>

namespace platform {

PageBuffer::PageBuffer(size_t bytes) {
    if (bytes == 0)
        return;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    data_ = memory;
    size_ = bytes;
}

PageBuffer::~PageBuffer() {
    Release();
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
    // Without this test a self-move would unmap its own pages.
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void PageBuffer::Release() {
    if (data_ != nullptr)
        munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace platform
