#include "platform/signals.h"

#include <signal.h>

#include <atomic>

namespace platform {
namespace {

// Written by the handler, read by the polling loop. Lock-free, so safe inside a handler.
std::atomic<int> lastSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction previousInterrupt;
struct sigaction previousTerminate;

void OnStopSignal(int number) {
    lastSignal.store(number, std::memory_order_relaxed);
}

}  // namespace

StopSignals::StopSignals() {
    lastSignal.store(0, std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Blocking calls resume where they can; the loop polls with a time limit anyway.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInterrupt);
    ::sigaction(SIGTERM, &action, &previousTerminate);
}

StopSignals::~StopSignals() {
    ::sigaction(SIGINT, &previousInterrupt, nullptr);
    ::sigaction(SIGTERM, &previousTerminate, nullptr);
}

bool StopSignals::Received() const {
    return lastSignal.load(std::memory_order_relaxed) != 0;
}

int StopSignals::LastSignal() const {
    return lastSignal.load(std::memory_order_relaxed);
}

void IgnoreBrokenPipe() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace platform
