#pragma once

#include <atomic>

#include "birds/control_links.h"
#include "platform/window.h"

namespace warblex::host {

class NotificationLog;

// Stands where the engine control stands: owns the window that engine notifications are posted
// to and hands each one, on the host's thread, to the run's log.
//
// Built and destroyed on the host's thread (the window belongs to it).
class HostEngineControl : public EngineControlLink {
  public:
    explicit HostEngineControl(NotificationLog& log);
    ~HostEngineControl() override;
    HostEngineControl(const HostEngineControl&) = delete;
    HostEngineControl& operator=(const HostEngineControl&) = delete;

    platform::WindowHandle NotificationWindow() const override { return window_.load(); }

  private:
    platform::LResult OnMessage(platform::MessageId message, platform::WParam wParam);

    NotificationLog& log_;
    std::atomic<platform::WindowHandle> window_{platform::kNoWindow};
};

}  // namespace warblex::host
