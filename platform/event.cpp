/*
 * Implements manual-reset events whose flags are atomic but whose blocking waits share one mutex
 * and condition variable. Set changes the flag under that mutex and then wakes every waiter; each
 * rechecks its own condition and sleeps again if it does not hold. The three waits therefore
 * differ mainly in the predicate they hand to WaitUntil.
 */
#include "platform/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

struct EventHub {
    std::mutex mutex;
    std::condition_variable changed;
};

EventHub& Hub() {
    static EventHub* hub = new EventHub;  // never destroyed: events may be set during exit
    return *hub;
}

// Waits on the hub until `ready` holds or the limit passes; the hub mutex is held by `lock`.
template <typename Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, Ready ready) {
    EventHub& hub = Hub();
    // Passed to wait_for, kInfinite would be an ordinary limit of about 49.7 days.
    if (timeoutMs == kInfinite) {
        hub.changed.wait(lock, ready);
        return true;
    }
    return hub.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace

Event::Event(bool initiallySet) : set_(initiallySet) {}

void Event::Set() {
    EventHub& hub = Hub();
    {
        // Without the mutex, a waiter that has found the flag clear but is not yet asleep would
        // miss the notification.
        std::lock_guard lock(hub.mutex);
        set_.store(true, std::memory_order_release);
    }
    hub.changed.notify_all();
}

void Event::Reset() {
    std::lock_guard lock(Hub().mutex);
    set_.store(false, std::memory_order_release);
}

bool Event::Wait(uint32_t timeoutMs) {
    if (IsSet())
        return true;
    std::unique_lock lock(Hub().mutex);
    return WaitUntil(lock, timeoutMs, [this] { return IsSet(); });
}

int Event::WaitAny(std::span<Event* const> events, uint32_t timeoutMs) {
    auto firstSet = [&events]() -> int {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i] != nullptr && events[i]->IsSet())
                return static_cast<int>(i);
        }
        return kWaitTimeout;
    };
    std::unique_lock lock(Hub().mutex);
    int index = kWaitTimeout;
    // The predicate stores the index as it tests, so after a timeout index holds kWaitTimeout from
    // the last check.
    WaitUntil(lock, timeoutMs, [&] { return (index = firstSet()) != kWaitTimeout; });
    return index;
}

bool Event::WaitAll(std::span<Event* const> events, uint32_t timeoutMs) {
    auto allSet = [&events] {
        for (Event* event : events) {
            if (event != nullptr && !event->IsSet())
                return false;
        }
        return true;
    };
    std::unique_lock lock(Hub().mutex);
    return WaitUntil(lock, timeoutMs, allSet);
}

}  // namespace platform
