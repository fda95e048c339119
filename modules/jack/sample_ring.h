#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

namespace jackmod {

// A ring of float samples between exactly two threads, one that puts samples in and one that
// takes them out, without a lock, a wait or an allocation (the buffer is made with the ring).
// The counts run on and wrap around with size_t; the capacity is a power of two.
class SampleRing {
  public:
    // Room for at least `capacity` samples.
    explicit SampleRing(size_t capacity) {
        size_t size = 1;
        while (size < capacity)
            size <<= 1;
        buffer_ = std::make_unique<float[]>(size);
        mask_ = size - 1;
    }
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    // Either thread: samples ready to be taken, and room to put samples.
    size_t ReadSpace() const {
        return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
    }
    size_t WriteSpace() const { return mask_ + 1 - ReadSpace(); }

    // The putting thread: puts up to `count` samples; the count put.
    size_t Write(const float* samples, size_t count) {
        const size_t written = written_.load(std::memory_order_relaxed);
        const size_t n =
            std::min(count, mask_ + 1 - (written - read_.load(std::memory_order_acquire)));
        for (size_t i = 0; i < n; ++i)
            buffer_[(written + i) & mask_] = samples[i];
        written_.store(written + n, std::memory_order_release);
        return n;
    }

    // The taking thread: takes up to `count` samples (into `samples`, or nowhere when it is
    // null); the count taken.
    size_t Read(float* samples, size_t count) {
        const size_t read = read_.load(std::memory_order_relaxed);
        const size_t n = std::min(count, written_.load(std::memory_order_acquire) - read);
        for (size_t i = 0; samples != nullptr && i < n; ++i)
            samples[i] = buffer_[(read + i) & mask_];
        read_.store(read + n, std::memory_order_release);
        return n;
    }

  private:
    std::unique_ptr<float[]> buffer_;
    size_t mask_ = 0;
    std::atomic<size_t> written_{0};
    std::atomic<size_t> read_{0};
};

}  // namespace jackmod
