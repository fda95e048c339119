#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Wakes one sleeping thread from any other without a lock or an allocation (a futex), so that
// an audio thread can hand work to a worker. Signals do not count: any number of them before
// the sleeper looks wake it once. One sleeping thread at a time.
class WakeSignal {
  public:
    // Any thread; never blocks.
    void Signal();
    // Sleeps until a Signal that came after the previous Wait, at most `timeoutMs`; answers at
    // once when one came already.
    void Wait(uint32_t timeoutMs);

  private:
    std::atomic<uint32_t> counter_{0};
    std::atomic<uint32_t> seen_{0};
    std::atomic<uint32_t> sleeping_{0};
};

}  // namespace platform
