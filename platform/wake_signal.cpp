/*
 * Lets a thread sleep on a counter that signallers bump, with a wake system call only when a
 * sleeper has announced itself.
 */
#include "platform/wake_signal.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace platform {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "the counter is a futex word");

void WakeSignal::Signal() {
    // Bumped before sleeping_ is read, while Wait does the reverse, so at least one side sees the
    // other.
    counter_.fetch_add(1, std::memory_order_seq_cst);
    if (sleeping_.load(std::memory_order_seq_cst) != 0) {
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&counter_), FUTEX_WAKE_PRIVATE, INT_MAX,
                nullptr, nullptr, 0);
    }
}

void WakeSignal::Wait(uint32_t timeoutMs) {
    sleeping_.fetch_add(1, std::memory_order_seq_cst);
    const uint32_t now = counter_.load(std::memory_order_seq_cst);
    if (now == seen_.load(std::memory_order_relaxed)) {
        timespec timeout{};
        timeout.tv_sec = static_cast<time_t>(timeoutMs / 1000);
        timeout.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
        // Sleeps only if the counter still equals now, so a Signal since the load is not missed.
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&counter_), FUTEX_WAIT_PRIVATE, now,
                &timeout, nullptr, 0);
    }
    sleeping_.fetch_sub(1, std::memory_order_seq_cst);
    // Absorbs every Signal so far, so the caller must look for work after Wait returns.
    seen_.store(counter_.load(std::memory_order_seq_cst), std::memory_order_relaxed);
}

}  // namespace platform
