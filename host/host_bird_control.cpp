#include "host/host_bird_control.h"

#include <utility>

#include "birds/notifications.h"
#include "host/notification_log.h"

namespace warblex::host {

HostBirdControl::HostBirdControl(std::string birdName, NotificationLog& log)
    : birdName_(std::move(birdName)), log_(log) {
    window_.store(platform::CreateWindow(
        [this](platform::WindowHandle, platform::MessageId message, platform::WParam wParam,
               platform::LParam) { return OnMessage(message, wParam); }));
}

HostBirdControl::~HostBirdControl() {
    const platform::WindowHandle window = window_.exchange(platform::kNoWindow);
    platform::DestroyWindow(window);
}

void HostBirdControl::ClearStatusLines() {
    pendingLine_.clear();
}

void HostBirdControl::AddStatusLine(const std::string& text, bool newLine) {
    pendingLine_ += text;
    if (newLine) {
        if (pendingLine_.rfind("starting input:", 0) == 0 &&
            pendingLine_.find("(*FAILED*)") != std::string::npos)
            inputFailed_ = true;
        log_.StatusLine(birdName_, pendingLine_);
        pendingLine_.clear();
    }
}

platform::LResult HostBirdControl::OnMessage(platform::MessageId message, platform::WParam wParam) {
    if (message == BirdEventMessage())
        log_.BirdNotification(birdName_, static_cast<int32_t>(wParam));
    return 0;
}

}  // namespace warblex::host
