/*
 * Receives what a bird reports and passes it to the run's log and, if there is one, to the bird's
 * panel. Notifications arrive as window messages in OnMessage, while status text comes by direct
 * calls and is gathered in pendingLine_ until its line ends.
 */
#include "host/host_bird_control.h"

#include <utility>

#include "birds/notifications.h"
#include "host/notification_log.h"
#include "pages/bird_panel.h"

namespace warblex::host {

HostBirdControl::HostBirdControl(std::string birdName, NotificationLog& log,
                                 pages::CwbBirdPanel* panel)
    : birdName_(std::move(birdName)), log_(log), panel_(panel) {
    // Created in the constructor's body, when the members that OnMessage uses are already set up.
    window_.store(platform::CreateWindow(
        [this](platform::WindowHandle, platform::MessageId message, platform::WParam wParam,
               platform::LParam) { return OnMessage(message, wParam); }));
}

HostBirdControl::~HostBirdControl() {
    // The handle is cleared before the window is destroyed, so from here on NotificationWindow
    // gives kNoWindow rather than a dead handle.
    const platform::WindowHandle window = window_.exchange(platform::kNoWindow);
    platform::DestroyWindow(window);
}

void HostBirdControl::ClearStatusLines() {
    // Text of an unfinished line is dropped here and never reaches the log.
    pendingLine_.clear();
    if (panel_ != nullptr)
        panel_->StatusPanel().ClearStatusLines();
}

void HostBirdControl::AddStatusLine(const std::string& text, bool newLine) {
    if (panel_ != nullptr)
        panel_->StatusPanel().AddStatusLine(text, newLine);
    pendingLine_ += text;
    if (newLine) {
        // The test needs the whole line, since it may come in pieces: "starting input: X" and then
        // " (*FAILED*)" match only once joined. The flag is never reset, so a later good start
        // does not clear it.
        if (pendingLine_.rfind("starting input:", 0) == 0 &&
            pendingLine_.find("(*FAILED*)") != std::string::npos)
            inputFailed_ = true;
        log_.StatusLine(birdName_, pendingLine_);
        pendingLine_.clear();
    }
}

platform::LResult HostBirdControl::OnMessage(platform::MessageId message, platform::WParam wParam) {
    if (message != BirdEventMessage())
        return 0;
    const auto code = static_cast<int32_t>(wParam);
    if (panel_ != nullptr) {
        switch (static_cast<BirdEvent>(code)) {
            case BirdEvent::RecordingStarted:
                panel_->SetRecordingLight(true);
                break;
            case BirdEvent::RecordingStopped:
                panel_->SetRecordingLight(false);
                break;
            case BirdEvent::ClippingDetected:
                panel_->FlashClipLight();
                break;
            default:
                break;
        }
    }
    log_.BirdNotification(birdName_, code);
    return 0;
}

}  // namespace warblex::host
