/*
 * Puts the bird engine behind an OLE control, so that a host can start, stop and query it by
 * dispatch calls. Starting and stopping act on the engine directly and answer at once, while the
 * matching code is posted to the control's message window and comes back through OnWindowMessage,
 * which fires it as an event. The message window therefore has to exist before the engine is
 * linked to the control, and its destruction also stops a running engine. Setting values and
 * saving or loading a configuration are accepted but do nothing.
 */
#include "control/bird_engine_ctrl.h"

#include <QPainter>

#include "control/class_ids.h"
#include "control/module.h"
#include "control/object_makers.h"
#include "control/resources.h"
#include "control/type_library.h"
#include "sheets/configuration_sheets.h"

namespace warblex::control {
namespace {

using Self = CwbBirdEngineCtrl;

// Holds the members a host can call by id; InvokeMember searches only this table. Unlike the bird
// control's, it has no float or double values.
constexpr platform::DispatchEntry<Self> kDispatchMap[] = {
    platform::DispatchMethod<&Self::GetLongValue>(engine_dispid::kGetLongValue),
    platform::DispatchMethod<&Self::GetStringValue>(engine_dispid::kGetStringValue),
    platform::DispatchMethod<&Self::SetLongValue>(engine_dispid::kSetLongValue),
    platform::DispatchMethod<&Self::SetStringValue>(engine_dispid::kSetStringValue),
    platform::DispatchMethod<&Self::SaveConfiguration>(engine_dispid::kSaveConfiguration),
    platform::DispatchMethod<&Self::LoadConfiguration>(engine_dispid::kLoadConfiguration),
    platform::DispatchMethod<&Self::StartEngine>(engine_dispid::kStartEngine),
    platform::DispatchMethod<&Self::StopEngine>(engine_dispid::kStopEngine),
    platform::DispatchMethod<&Self::InvokeLoadDlg>(engine_dispid::kInvokeLoadDlg),
    platform::DispatchMethod<&Self::InvokeSaveDlg>(engine_dispid::kInvokeSaveDlg),
    platform::DispatchMethod<&Self::AboutBox>(platform::kDispIdAboutBox),
};

}  // namespace

CwbBirdEngineCtrl::CwbBirdEngineCtrl()
    : OleControl(ClassTraits{kClsidWbBirdEngine, kIidDwbBirdEngine, kIidDwbBirdEngineEvents,
                             resource_id::kEngineUserTypeName, kEngineMiscStatus,
                             kClsidEnginePropPage, true, platform::Size{kWidth, kHeight}}) {
    // Made before the engine gets its link, so that NotificationWindow() has a window to answer
    // from the engine's first question on.
    CreateMessageWindow();
    engine_.SetControl(this);
}

CwbBirdEngineCtrl::~CwbBirdEngineCtrl() {
    // engine_ is destroyed after this body. With the link cut, its destructor cannot call back
    // into a control that is already partly gone.
    engine_.SetControl(nullptr);
}

int32_t CwbBirdEngineCtrl::GetLongValue(int32_t id) {
    return engine_.GetLongValue(id);
}

std::string CwbBirdEngineCtrl::GetStringValue(int32_t id) {
    return engine_.GetStringValue(id);
}

// The engine has no values to set.
void CwbBirdEngineCtrl::SetLongValue(int32_t, int32_t) {}
void CwbBirdEngineCtrl::SetStringValue(int32_t, const std::string&) {}

// No configuration file format exists: a host keeps each bird's settings through the bird
// controls' value methods. The two methods touch no file and answer 0.
int16_t CwbBirdEngineCtrl::SaveConfiguration(const std::string&) {
    return 0;
}
int16_t CwbBirdEngineCtrl::LoadConfiguration(const std::string&) {
    return 0;
}

int32_t CwbBirdEngineCtrl::StartEngine() {
    // Only a start from state 0 is tried and reported. Called again while the engine runs in state
    // 1, the method posts nothing and answers 1.
    if (engine_.State() == 0) {
        const bool started = engine_.Start();
        // Posted after Start has returned, so a failed start is reported too, with its own code;
        // the host can also tell the result from the state returned below.
        engine_.PostEngineEvent(started ? EngineEvent::Started : EngineEvent::NotStarted);
    }
    return engine_.State();
}

int32_t CwbBirdEngineCtrl::StopEngine() {
    // Stopped is posted only if the engine was running, and after Stop has returned. The answer is
    // 0 in either case, so it does not tell whether anything was stopped.
    if (engine_.State() == 1) {
        engine_.Stop();
        engine_.PostEngineEvent(EngineEvent::Stopped);
    }
    return 0;
}

// The file dialogs ("*.becfg" files) have no owner window; the path chosen is not used, as no
// configuration file exists (see SaveConfiguration).
void CwbBirdEngineCtrl::InvokeLoadDlg() {
    // The namespace is needed: the plain name would find this member function, which hides the
    // free function and takes no arguments.
    warblex::InvokeLoadDlg(dialogServices_);
}

void CwbBirdEngineCtrl::InvokeSaveDlg() {
    warblex::InvokeSaveDlg(dialogServices_);
}

void CwbBirdEngineCtrl::AboutBox() {
    ShowAboutBox(resource_id::kEngineAboutBox);
}

std::span<const platform::DispatchEntry<CwbBirdEngineCtrl>> CwbBirdEngineCtrl::DispatchMap() {
    return kDispatchMap;
}

platform::HResult CwbBirdEngineCtrl::InvokeMember(platform::DispId id, uint16_t flags,
                                                  std::span<const platform::Variant> arguments,
                                                  platform::Variant* result,
                                                  uint32_t* argumentError) {
    return platform::InvokeFromMap(DispatchMap(), *this, id, flags, arguments, result,
                                   argumentError);
}

void CwbBirdEngineCtrl::OnDraw(QPainter& painter, const QRect& bounds) {
    // In user mode nothing is painted, which keeps the control invisible at run time.
    if (!AmbientUserMode())
        DrawBitmap(painter, bounds, resource_id::kEngineBitmap);
}

platform::LResult CwbBirdEngineCtrl::OnWindowMessage(platform::MessageId message,
                                                     platform::WParam wParam) {
    if (message == platform::kWmDestroy) {
        // The window is going away: stop without telling the host (no code 4).
        if (engine_.State() == 1)
            engine_.Stop();
    } else if (message == EngineEventMessage()) {
        // The message carries the engine code in wParam; it is handed on unchanged as the event's
        // single Long argument.
        const platform::Variant code[] = {platform::Variant::Long(static_cast<int32_t>(wParam))};
        FireEvent(kNotificationDispId, code);
    }
    return 0;
}

// Whatever size the container asks for is overwritten with the fixed one, converted from pixels to
// HIMETRIC units of 0.01 mm. At 96 dots per inch, 67 pixels are 67 * 2540 / 96, about 1773 units.
void CwbBirdEngineCtrl::OnSetExtent(platform::Size& extent) {
    extent =
        platform::Size{platform::PixelsToHimetric(kWidth), platform::PixelsToHimetric(kHeight)};
}

// As with the bird control, the caller receives the only pointer to the new object.
platform::Unknown* MakeEngineControl() {
    return static_cast<platform::Dispatch*>(new CwbBirdEngineCtrl);
}

}  // namespace warblex::control
