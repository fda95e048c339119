#include "host/run_loop.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "host/notification_log.h"
#include "host/schedule.h"
#include "platform/signals.h"
#include "platform/window.h"

namespace warblex::host {
namespace {

// A stop signal cannot wake the loop, so a turn comes at least this often.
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

void RunLoop::WindowClosed() {
    windowClosed_ = true;
    if (running_ != nullptr)
        running_->quit();
}

std::optional<RunLoop::End> RunLoop::Turn(double end, bool limited, uint32_t& waitMs) {
    DispatchPendingMessages();
    if (signals_.Received())
        return End::StopSignal;
    if (windowClosed_)
        return End::WindowClosed;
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
    waitMs = static_cast<uint32_t>(std::clamp(std::ceil(wait * 1000), 0.0, 1000.0));
    return std::nullopt;
}

RunLoop::End RunLoop::Run() {
    // The time limit counts from here, once the engine runs, however long its start took.
    // A plain flag and value rather than an optional: GCC's flow analysis at -O2 with the
    // sanitizers takes the optional's value for possibly uninitialised.
    const bool limited = seconds_.has_value();
    const double end = limited ? clock_.SecondsSinceStart() + *seconds_ : 0.0;

    QEventLoop loop;
    End ended = End::TimeUp;
    QTimer turns;
    turns.setSingleShot(true);
    turns.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turns, &QTimer::timeout, &loop, [&] {
        uint32_t waitMs = 0;
        if (const std::optional<End> result = Turn(end, limited, waitMs)) {
            ended = *result;
            loop.quit();
            return;
        }
        turns.start(static_cast<int>(waitMs));
    });

    // Notifications are delivered as soon as they are posted, between the turns.
    const int wake = platform::MessageWakeDescriptor();
    std::optional<QSocketNotifier> posted;
    if (wake >= 0) {
        posted.emplace(wake, QSocketNotifier::Read);
        QObject::connect(&*posted, &QSocketNotifier::activated, &loop, [] {
            // Cleared first: a post after it makes the descriptor ready again.
            platform::ClearMessageWake();
            DispatchPendingMessages();
        });
    }

    uint32_t firstWaitMs = 0;
    if (const std::optional<End> result = Turn(end, limited, firstWaitMs))
        return *result;
    turns.start(static_cast<int>(firstWaitMs));
    running_ = &loop;
    loop.exec();
    running_ = nullptr;
    if (windowClosed_ && !signals_.Received())
        ended = End::WindowClosed;
    return ended;
}

}  // namespace warblex::host
