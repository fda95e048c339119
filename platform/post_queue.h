#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// A bounded queue with any number of producers and one consumer, after Dmitry Vyukov's
// bounded MPMC queue: each cell carries a sequence number that tells a producer whether the
// cell is free for its position and the consumer whether it has been filled. The cells are
// allocated once, by the constructor; a push neither allocates nor takes a lock, and it fails
// at once when the queue holds `capacity` items.
//
// Items come out in the order their pushes claimed their cells, so the pushes of one thread
// come out in the order it made them. A producer that has claimed a cell but not yet filled
// it holds back the items behind it until it has.
//
// Consumer calls (Peek, Pop) come from one thread at a time; handing the consumer role to
// another thread needs a happens-before edge (a mutex, a thread start).
template <typename T>
class PostQueue {
  public:
    explicit PostQueue(size_t capacity)
        : capacity_(capacity), cells_(std::make_unique<Cell[]>(capacity)) {
        for (size_t i = 0; i < capacity_; ++i)
            cells_[i].sequence.store(i, std::memory_order_relaxed);
    }
    PostQueue(const PostQueue&) = delete;
    PostQueue& operator=(const PostQueue&) = delete;

    // Any thread. False when the queue is full.
    bool TryPush(const T& item) {
        size_t position = enqueue_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[position % capacity_];
            const size_t sequence = cell.sequence.load(std::memory_order_acquire);
            const auto difference =
                static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
            if (difference == 0) {
                if (enqueue_.compare_exchange_weak(position, position + 1,
                                                   std::memory_order_relaxed)) {
                    cell.item = item;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (difference < 0) {
                return false;  // the cell still holds the item of the previous round
            } else {
                position = enqueue_.load(std::memory_order_relaxed);
            }
        }
    }

    // Consumer. Copies the oldest item without removing it; false when there is none.
    bool Peek(T& item) const {
        const Cell& cell = cells_[dequeue_ % capacity_];
        if (cell.sequence.load(std::memory_order_acquire) != dequeue_ + 1)
            return false;
        item = cell.item;
        return true;
    }

    // Consumer. Removes the oldest item into `item`; false when there is none.
    bool Pop(T& item) {
        Cell& cell = cells_[dequeue_ % capacity_];
        if (cell.sequence.load(std::memory_order_acquire) != dequeue_ + 1)
            return false;
        item = cell.item;
        cell.sequence.store(dequeue_ + capacity_, std::memory_order_release);
        ++dequeue_;
        return true;
    }

    size_t capacity() const { return capacity_; }

  private:
    struct Cell {
        std::atomic<size_t> sequence{0};
        T item{};
    };

    const size_t capacity_;
    const std::unique_ptr<Cell[]> cells_;
    alignas(64) std::atomic<size_t> enqueue_{0};
    alignas(64) size_t dequeue_ = 0;
};

}  // namespace platform
