#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace platform {

// Time limits of the waits, in milliseconds; kInfinite waits without a limit.
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;
// WaitAny answers this when the time limit ran out before any event was set.
inline constexpr int kWaitTimeout = -1;

// A manual-reset event: once set it stays set, releasing every waiter, until Reset.
//
// All events share one process-wide mutex and condition variable. Events are set a few times
// per recording, not per sample block, so the shared wake-up costs nothing measurable, and it
// makes waits on several events at once (any, all) exact without per-waiter registration or
// allocation.
class Event {
  public:
    explicit Event(bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const { return set_.load(std::memory_order_acquire); }

    // True when the event is set within the limit.
    bool Wait(uint32_t timeoutMs = kInfinite);

    // Index of the first set event in argument order once any is set, or kWaitTimeout.
    static int WaitAny(std::span<Event* const> events, uint32_t timeoutMs);
    static int WaitAny(std::initializer_list<Event*> events, uint32_t timeoutMs) {
        return WaitAny(std::span<Event* const>(events.begin(), events.size()), timeoutMs);
    }
    // True when all events are set at the same time within the limit. An empty list is true.
    static bool WaitAll(std::span<Event* const> events, uint32_t timeoutMs);
    static bool WaitAll(std::initializer_list<Event*> events, uint32_t timeoutMs) {
        return WaitAll(std::span<Event* const>(events.begin(), events.size()), timeoutMs);
    }

  private:
    std::atomic<bool> set_;
};

}  // namespace platform
