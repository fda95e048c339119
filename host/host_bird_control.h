#pragma once

#include <atomic>
#include <string>

#include "birds/control_links.h"
#include "platform/window.h"

namespace warblex::pages {
class CwbBirdPanel;
}

namespace warblex::host {

class NotificationLog;

// Stands where a bird control stands: owns the window the bird's notifications are posted to
// and the bird's status lines, and hands both, on the host's thread, to the run's log and to the
// bird's panel. A status line goes to the log when it is complete (AddStatusLine with newLine)
// and to the panel's status lines as it comes. A notification first updates the panel's lights
// (2 and 3 the recording light, 7 a flash of the clipping light), as a bird control does, and
// then goes to the log.
//
// Built and destroyed on the host's thread (the window belongs to it).
class HostBirdControl : public BirdControlLink, public BirdStatusLines {
  public:
    // `panel` may be null (then only the log hears of it); it outlives the control.
    HostBirdControl(std::string birdName, NotificationLog& log, pages::CwbBirdPanel* panel);
    ~HostBirdControl() override;
    HostBirdControl(const HostBirdControl&) = delete;
    HostBirdControl& operator=(const HostBirdControl&) = delete;

    // BirdControlLink
    platform::WindowHandle NotificationWindow() const override { return window_.load(); }
    BirdStatusLines* StatusLines() override { return this; }

    // BirdStatusLines
    void ClearStatusLines() override;
    void AddStatusLine(const std::string& text, bool newLine) override;

    // True once the engine's status lines said that the bird's input did not start
    // ("starting input: DEVICE (*FAILED*)"); the engine reports that on the bird's panel only,
    // and goes on to call the run started.
    bool InputFailed() const { return inputFailed_; }

  private:
    platform::LResult OnMessage(platform::MessageId message, platform::WParam wParam);

    std::string birdName_;
    NotificationLog& log_;
    pages::CwbBirdPanel* panel_;
    std::string pendingLine_;  // text of the line not yet ended
    bool inputFailed_ = false;
    std::atomic<platform::WindowHandle> window_{platform::kNoWindow};
};

}  // namespace warblex::host
