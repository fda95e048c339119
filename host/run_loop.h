#pragma once

#include <functional>
#include <optional>

namespace platform {
class StopSignals;
}

namespace warblex::host {

class NotificationLog;
class RunSchedule;

// Dispatches everything the calling thread's queue holds right now.
void DispatchPendingMessages();

// The host's message loop while the engine runs: delivers the notifications as they arrive,
// runs the schedule, and ends when the time is up or a stop signal came.
//
// Host's thread only.
class RunLoop {
  public:
    enum class End { TimeUp, StopSignal };

    // `seconds` empty: run until a stop signal; otherwise for so long from the call of Run.
    RunLoop(const NotificationLog& clock, RunSchedule& schedule,
            const platform::StopSignals& signals, std::optional<double> seconds);

    // Called on every turn of the loop (at least every 50 ms), for checks that poll.
    void SetIdleCheck(std::function<void()> check) { idleCheck_ = std::move(check); }

    End Run();

  private:
    const NotificationLog& clock_;
    RunSchedule& schedule_;
    const platform::StopSignals& signals_;
    std::optional<double> seconds_;
    std::function<void()> idleCheck_;
};

}  // namespace warblex::host
