#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/event.h"

namespace platform {

// A stable numeric id of the calling thread (the kernel's thread id).
uint64_t CurrentThreadId();

// A thread that can be waited for with a time limit.
//
// A thread cannot be terminated safely from outside. When a wait runs out, the owner abandons
// the thread instead: it is detached and must free its own state when it finally returns (give
// it shared ownership of whatever it touches), and it must deliver nothing more once abandoned.
class Thread {
  public:
    Thread() = default;
    explicit Thread(std::function<void()> body);
    ~Thread();  // joins a thread that is still joinable
    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool Joinable() const { return thread_.joinable(); }
    // True when the thread's body has returned.
    bool Finished() const { return finished_ && finished_->IsSet(); }
    // Waits for the body to return within the limit; joins and answers true when it did.
    bool WaitFinished(uint32_t timeoutMs);
    void Join();
    // Detaches the thread: nobody waits for it any more.
    void Abandon();

  private:
    std::shared_ptr<Event> finished_;
    std::thread thread_;
};

// Sleeps the calling thread.
void SleepMs(uint32_t ms);

}  // namespace platform
