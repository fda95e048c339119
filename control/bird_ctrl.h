#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "birds/bird.h"
#include "birds/control_links.h"
#include "control/ole_control.h"
#include "dialogs/dialog_services.h"
#include "platform/dispatch.h"

namespace warblex::pages {
class CwbBirdPanel;
}

namespace warblex::control {

// The bird control: one per bird. It owns the bird (which is in the bird registry for the
// control's whole life) and, from its first paint at run time on, the bird's panel, which fills
// the control's window; it exposes the bird's values through _DwbBird, opens the bird's
// configuration sheets, and fires BirdNotification for every bird code, after the panel's
// lights have followed it.
//
// The control has a window (and so receives its bird's notifications) while it is in-place
// active. The panel outlives the window: when the window goes, the panel is taken out of it and
// kept, hidden, with its display link, which the bird's running recorder may still be feeding;
// the next window shows it again. The panel is destroyed with the control, after the bird has
// left the registry and so the engine (see ~CwbBirdCtrl).
class CwbBirdCtrl final : public OleControl, public BirdControlLink, public BirdStatusLines {
  public:
    CwbBirdCtrl();
    ~CwbBirdCtrl() override;

    // _DwbBird, in dispatch id order.
    int32_t GetLongValue(int32_t id);
    std::string GetStringValue(int32_t id);
    void SetLongValue(int32_t id, int32_t value);
    void SetStringValue(int32_t id, const std::string& value);
    void ConfigureAudioSource();
    void ConfigureAudioTarget();
    void TriggerSound();
    void SetFloatValue(int32_t id, float value);
    float GetFloatValue(int32_t id);
    void SetDoubleValue(int32_t id, double value);
    double GetDoubleValue(int32_t id);
    void InvokeConfigureDlg();
    void AboutBox();

    static std::span<const platform::DispatchEntry<CwbBirdCtrl>> DispatchMap();

    // BirdControlLink
    platform::WindowHandle NotificationWindow() const override { return MessageWindow(); }
    // The panel's status lines while the control has a window and a panel; null otherwise.
    BirdStatusLines* StatusLines() override;

    // BirdStatusLines: the panel's status panel.
    void ClearStatusLines() override;
    void AddStatusLine(const std::string& text, bool newLine) override;

    Bird& GetBird() { return bird_; }
    // The panel, once the first run-time paint has made it; null before.
    pages::CwbBirdPanel* Panel() const { return panel_.get(); }

  protected:
    platform::HResult InvokeMember(platform::DispId id, uint16_t flags,
                                   std::span<const platform::Variant> arguments,
                                   platform::Variant* result, uint32_t* argumentError) override;
    void OnDraw(QPainter& painter, const QRect& bounds) override;
    void OnSize(int width, int height) override;
    void OnWindowCreated() override;
    void OnWindowDestroying() override;
    platform::LResult OnWindowMessage(platform::MessageId message,
                                      platform::WParam wParam) override;

  private:
    // Declared before the bird so that it is destroyed after it: once the bird has left the
    // engine, no recorder feeds the panel's display link.
    std::unique_ptr<pages::CwbBirdPanel> panel_;
    Bird bird_;
    dialogs::QtDialogServices dialogServices_;  // the configuration sheets' desktop
};

}  // namespace warblex::control
