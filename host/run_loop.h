#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class QEventLoop;

namespace platform {
class StopSignals;
}

namespace warblex::host {

class NotificationLog;
class RunSchedule;

// Dispatches everything the calling thread's queue holds right now.
void DispatchPendingMessages();

// The host's message loop while the engine runs: delivers the notifications as they arrive,
// runs the schedule, and ends when the time is up, a stop signal came or the run's window was
// closed.
//
// The loop is Qt's event loop, so the panels repaint and their timers run while the window
// layer's queue is pumped: a post to the queue wakes the loop through the queue's wake
// descriptor, and the loop's own turn (the schedule, the checks, the signals and the time) comes
// at least every 50 ms. Needs the process's Qt application.
//
// Host's thread only.
class RunLoop {
  public:
    enum class End { TimeUp, StopSignal, WindowClosed };

    // `seconds` empty: run until a stop signal; otherwise for so long from the call of Run.
    RunLoop(const NotificationLog& clock, RunSchedule& schedule,
            const platform::StopSignals& signals, std::optional<double> seconds);

    // Called on every turn of the loop (at least every 50 ms), for checks that poll.
    void SetIdleCheck(std::function<void()> check) { idleCheck_ = std::move(check); }

    End Run();

    // Ends Run with End::WindowClosed (at once when it is running, else at its first turn).
    void WindowClosed();

  private:
    // One turn; answers how it ended, or nothing to go on after the returned wait.
    std::optional<End> Turn(double end, bool limited, uint32_t& waitMs);

    const NotificationLog& clock_;
    RunSchedule& schedule_;
    const platform::StopSignals& signals_;
    std::optional<double> seconds_;
    std::function<void()> idleCheck_;
    bool windowClosed_ = false;
    QEventLoop* running_ = nullptr;
};

}  // namespace warblex::host
