#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "birds/control_links.h"
#include "control/ole_control.h"
#include "dialogs/dialog_services.h"
#include "engine/bird_engine.h"
#include "platform/dispatch.h"

namespace warblex::control {

// The engine control: one per host, owning the BirdEngine that starts and stops every bird.
// Invisible at run time; at design time it shows bitmap 207. It fires EngineNotification for
// every engine code.
//
// Its notifications travel through a message window of its own that the control makes when it
// is created and keeps until it is closed, whether or not the container activates it, with a
// window or without one (it allows windowless activation): a host that never gives the control
// a window still receives every engine code, on the thread that created the control, as long
// as that thread pumps its message queue.
class CwbBirdEngineCtrl final : public OleControl, public EngineControlLink {
  public:
    // The fixed size, in pixels: that of its toolbox bitmap 2.
    static constexpr int kWidth = 67;
    static constexpr int kHeight = 33;

    CwbBirdEngineCtrl();
    ~CwbBirdEngineCtrl() override;

    // _DwbBirdEngine, in dispatch id order.
    int32_t GetLongValue(int32_t id);
    std::string GetStringValue(int32_t id);
    void SetLongValue(int32_t id, int32_t value);
    void SetStringValue(int32_t id, const std::string& value);
    int16_t SaveConfiguration(const std::string& filePath);
    int16_t LoadConfiguration(const std::string& path);
    int32_t StartEngine();
    int32_t StopEngine();
    void InvokeLoadDlg();
    void InvokeSaveDlg();
    void AboutBox();

    static std::span<const platform::DispatchEntry<CwbBirdEngineCtrl>> DispatchMap();

    // EngineControlLink
    platform::WindowHandle NotificationWindow() const override { return MessageWindow(); }

    BirdEngine& Engine() { return engine_; }

  protected:
    platform::HResult InvokeMember(platform::DispId id, uint16_t flags,
                                   std::span<const platform::Variant> arguments,
                                   platform::Variant* result, uint32_t* argumentError) override;
    void OnDraw(QPainter& painter, const QRect& bounds) override;
    platform::LResult OnWindowMessage(platform::MessageId message,
                                      platform::WParam wParam) override;
    void OnSetExtent(platform::Size& extent) override;

  private:
    BirdEngine engine_;
    dialogs::QtDialogServices dialogServices_;  // the file dialogs' desktop
};

}  // namespace warblex::control
