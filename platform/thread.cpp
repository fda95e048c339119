/*
 * Runs a function on a std::thread and sets a shared event when it returns, so that an owner can
 * wait with a time limit before joining or detaching.
 */
#include "platform/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace platform {

uint64_t CurrentThreadId() {
    thread_local const uint64_t id = static_cast<uint64_t>(::syscall(SYS_gettid));
    return id;
}

Thread::Thread(std::function<void()> body) : finished_(std::make_shared<Event>()) {
    // The lambda holds its own reference to the event, which thus outlives an abandoned Thread
    // object.
    thread_ = std::thread([finished = finished_, body = std::move(body)] {
        body();
        finished->Set();
    });
}

Thread::~Thread() {
    Join();
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // Assigning over a joinable std::thread terminates the process, so the old thread is
        // joined first.
        Join();
        finished_ = std::move(other.finished_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

bool Thread::WaitFinished(uint32_t timeoutMs) {
    if (!thread_.joinable())
        return true;
    if (!finished_->Wait(timeoutMs))
        return false;
    thread_.join();
    return true;
}

void Thread::Join() {
    if (thread_.joinable())
        thread_.join();
}

void Thread::Abandon() {
    if (thread_.joinable())
        thread_.detach();
}

void SleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform
