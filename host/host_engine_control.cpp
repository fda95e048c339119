/*
 * Owns the window for engine notifications and passes their codes to the run's log; messages of
 * any other kind are ignored.
 */
#include "host/host_engine_control.h"

#include "birds/notifications.h"
#include "host/notification_log.h"

namespace warblex::host {

HostEngineControl::HostEngineControl(NotificationLog& log) : log_(log) {
    window_.store(platform::CreateWindow(
        [this](platform::WindowHandle, platform::MessageId message, platform::WParam wParam,
               platform::LParam) { return OnMessage(message, wParam); }));
}

HostEngineControl::~HostEngineControl() {
    // Taking the handle out first means that NotificationWindow no longer gives out a window that
    // is about to go.
    const platform::WindowHandle window = window_.exchange(platform::kNoWindow);
    platform::DestroyWindow(window);
}

platform::LResult HostEngineControl::OnMessage(platform::MessageId message,
                                               platform::WParam wParam) {
    // The code travels in wParam and is cast back to the signed 32-bit form the log takes.
    if (message == EngineEventMessage())
        log_.EngineNotification(static_cast<int32_t>(wParam));
    return 0;
}

}  // namespace warblex::host
