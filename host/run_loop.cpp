#include "host/run_loop.h"

#include <algorithm>
#include <cmath>

#include "host/notification_log.h"
#include "host/schedule.h"
#include "platform/signals.h"
#include "platform/window.h"

namespace warblex::host {
namespace {

// A stop signal cannot wake the message wait, so the wait is never longer than this.
constexpr double kLongestWaitSeconds = 0.05;

}  // namespace

void DispatchPendingMessages() {
    platform::Message message;
    while (platform::PeekMessage(message, platform::PeekMode::kRemove))
        platform::DispatchMessage(message);
}

RunLoop::RunLoop(const NotificationLog& clock, RunSchedule& schedule,
                 const platform::StopSignals& signals, std::optional<double> seconds)
    : clock_(clock), schedule_(schedule), signals_(signals), seconds_(seconds) {}

RunLoop::End RunLoop::Run() {
    // The time limit counts from here, once the engine runs, however long its start took.
    // A plain flag and value rather than an optional: GCC's flow analysis at -O2 with the
    // sanitizers takes the optional's value for possibly uninitialised.
    const bool limited = seconds_.has_value();
    const double end = limited ? clock_.SecondsSinceStart() + *seconds_ : 0.0;
    for (;;) {
        DispatchPendingMessages();
        if (signals_.Received())
            return End::StopSignal;
        const double now = clock_.SecondsSinceStart();
        if (limited && now >= end)
            return End::TimeUp;
        schedule_.RunDue(now);
        if (idleCheck_)
            idleCheck_();

        double wait = kLongestWaitSeconds;
        if (limited)
            wait = std::min(wait, end - now);
        const double next = schedule_.NextDue();
        if (next >= 0)
            wait = std::min(wait, next - now);
        const auto waitMs = static_cast<uint32_t>(std::clamp(std::ceil(wait * 1000), 0.0, 1000.0));
        platform::WaitMessage(waitMs);
    }
}

}  // namespace warblex::host
