/*
 * Puts one bird behind an OLE control. Calls from the host come in through InvokeMember and the
 * dispatch map, and most of the methods they reach simply forward to the bird or open one of its
 * sheets. In the other direction, the bird's codes arrive as window messages, which set the
 * panel's lights and are then fired as events. The panel is made by the first paint at run time,
 * and after that it is moved out of and into the control's windows as they go and come, so code
 * that uses it must allow for there being none yet.
 */
#include "control/bird_ctrl.h"

#include <QPainter>

#include "birds/bird_registry.h"
#include "control/class_ids.h"
#include "control/control_widget.h"
#include "control/module.h"
#include "control/object_makers.h"
#include "control/resources.h"
#include "control/type_library.h"
#include "iomodule/io_module_catalogue.h"
#include "pages/bird_panel.h"
#include "sheets/configuration_sheets.h"

namespace warblex::control {
namespace {

using Self = CwbBirdCtrl;

// InvokeMember looks members up in this table and no other, so a new method needs an entry here as
// well as its dispatch id.
constexpr platform::DispatchEntry<Self> kDispatchMap[] = {
    platform::DispatchMethod<&Self::GetLongValue>(bird_dispid::kGetLongValue),
    platform::DispatchMethod<&Self::GetStringValue>(bird_dispid::kGetStringValue),
    platform::DispatchMethod<&Self::SetLongValue>(bird_dispid::kSetLongValue),
    platform::DispatchMethod<&Self::SetStringValue>(bird_dispid::kSetStringValue),
    platform::DispatchMethod<&Self::ConfigureAudioSource>(bird_dispid::kConfigureAudioSource),
    platform::DispatchMethod<&Self::ConfigureAudioTarget>(bird_dispid::kConfigureAudioTarget),
    platform::DispatchMethod<&Self::TriggerSound>(bird_dispid::kTriggerSound),
    platform::DispatchMethod<&Self::SetFloatValue>(bird_dispid::kSetFloatValue),
    platform::DispatchMethod<&Self::GetFloatValue>(bird_dispid::kGetFloatValue),
    platform::DispatchMethod<&Self::SetDoubleValue>(bird_dispid::kSetDoubleValue),
    platform::DispatchMethod<&Self::GetDoubleValue>(bird_dispid::kGetDoubleValue),
    platform::DispatchMethod<&Self::InvokeConfigureDlg>(bird_dispid::kInvokeConfigureDlg),
    platform::DispatchMethod<&Self::AboutBox>(platform::kDispIdAboutBox),
};

// The framework's initial size of a control.
constexpr platform::Size kInitialSize{100, 50};

}  // namespace

CwbBirdCtrl::CwbBirdCtrl()
    : OleControl(ClassTraits{kClsidWbBird, kIidDwbBird, kIidDwbBirdEvents,
                             resource_id::kBirdUserTypeName, kBirdMiscStatus, kClsidBirdPropPage,
                             false, kInitialSize}) {
    // Linked in the body, when the base and all members exist, because the bird can call back
    // through this pointer.
    bird_.SetControl(this);
}

CwbBirdCtrl::~CwbBirdCtrl() {
    // The bird goes first (its destructor takes it out of the registry and so out of a running
    // engine); it must reach neither this control nor the panel on the way.
    bird_.SetControl(nullptr);
    // The members are destroyed after this body in reverse order of declaration: the dialog
    // services, the bird, then the panel.
    bird_.SetPanel(nullptr);
}

int32_t CwbBirdCtrl::GetLongValue(int32_t id) {
    return bird_.GetLongValue(id);
}

std::string CwbBirdCtrl::GetStringValue(int32_t id) {
    return bird_.GetStringValue(id);
}

void CwbBirdCtrl::SetLongValue(int32_t id, int32_t value) {
    bird_.SetLongValue(id, value);
}

// The bird's set also shows a new name (string 5) on the panel at once, when there is one.
void CwbBirdCtrl::SetStringValue(int32_t id, const std::string& value) {
    bird_.SetStringValue(id, value);
}

// The three sheets are modal; whichever button closes one, what its pages changed stays.
void CwbBirdCtrl::ConfigureAudioSource() {
    // The sheets object is a temporary that lives until the modal call returns. It works on the
    // shared registry and catalogue, but on this control's bird and dialog services.
    ConfigurationSheets(BirdRegistry::Instance(), IoModuleCatalogue::Instance(), dialogServices_)
        .ConfigureAudioSource(bird_);
}

void CwbBirdCtrl::ConfigureAudioTarget() {
    ConfigurationSheets(BirdRegistry::Instance(), IoModuleCatalogue::Instance(), dialogServices_)
        .ConfigureAudioTarget(bird_);
}

void CwbBirdCtrl::TriggerSound() {
    bird_.TriggerSound();
}

void CwbBirdCtrl::SetFloatValue(int32_t id, float value) {
    bird_.SetFloatValue(id, value);
}

float CwbBirdCtrl::GetFloatValue(int32_t id) {
    return bird_.GetFloatValue(id);
}

// There is no double value: the set is accepted and ignored, the get answers 0.0.
void CwbBirdCtrl::SetDoubleValue(int32_t, double) {}

double CwbBirdCtrl::GetDoubleValue(int32_t) {
    return 0.0;
}

void CwbBirdCtrl::InvokeConfigureDlg() {
    ConfigurationSheets(BirdRegistry::Instance(), IoModuleCatalogue::Instance(), dialogServices_)
        .InvokeConfigureDlg(bird_);
}

void CwbBirdCtrl::AboutBox() {
    ShowAboutBox(resource_id::kBirdAboutBox);
}

// The span points into a constant with static storage, so it stays valid for as long as the module
// is loaded.
std::span<const platform::DispatchEntry<CwbBirdCtrl>> CwbBirdCtrl::DispatchMap() {
    return kDispatchMap;
}

BirdStatusLines* CwbBirdCtrl::StatusLines() {
    // Both conditions count: a panel kept between two windows exists but is not offered. The two
    // methods below test only for the panel, so a direct call still reaches a hidden one.
    return MessageWindow() != platform::kNoWindow && panel_ != nullptr ? this : nullptr;
}

void CwbBirdCtrl::ClearStatusLines() {
    if (panel_ != nullptr)
        panel_->StatusPanel().ClearStatusLines();
}

// Without a panel the text is dropped, not kept for a panel made later.
void CwbBirdCtrl::AddStatusLine(const std::string& text, bool newLine) {
    if (panel_ != nullptr)
        panel_->StatusPanel().AddStatusLine(text, newLine);
}

platform::HResult CwbBirdCtrl::InvokeMember(platform::DispId id, uint16_t flags,
                                            std::span<const platform::Variant> arguments,
                                            platform::Variant* result, uint32_t* argumentError) {
    return platform::InvokeFromMap(DispatchMap(), *this, id, flags, arguments, result,
                                   argumentError);
}

void CwbBirdCtrl::OnDraw(QPainter& painter, const QRect& bounds) {
    ControlWidget* window = Widget();
    if (!AmbientUserMode()) {
        // A visible panel would cover the bitmap, so it is hidden at design time; the next paint
        // in user mode finds it hidden and shows it again.
        if (panel_ != nullptr)
            panel_->hide();
        DrawBitmap(painter, bounds, resource_id::kBirdBitmap);
        return;
    }
    if (window == nullptr)
        return;  // drawn without a window of its own: the panel needs one
    if (panel_ == nullptr) {
        // The window becomes the panel's Qt parent while panel_ owns it too. That is why
        // OnWindowDestroying has to take the panel out before the window is deleted.
        panel_ = std::make_unique<pages::CwbBirdPanel>(window);
        panel_->setGeometry(bounds);
        panel_->show();
        // The name may have been set before there was a panel to show it, so it is copied once
        // here; the bird learns of the panel on the next line and can pass on later names itself.
        panel_->SetBirdName(bird_.Name());
        bird_.SetPanel(panel_.get());
    } else if (panel_->isHidden()) {
        // The window may have another size than when the panel was last shown, so the panel is
        // fitted again first.
        panel_->setGeometry(window->rect());
        panel_->show();
    }
    // Otherwise the panel paints itself.
}

void CwbBirdCtrl::OnSize(int width, int height) {
    // The parent test keeps a panel that has not been moved into the current window from following
    // its size; OnDraw fits a hidden panel before it shows it.
    if (panel_ != nullptr && panel_->parentWidget() == Widget())
        panel_->setGeometry(0, 0, width, height);
}

void CwbBirdCtrl::OnWindowCreated() {
    CreateMessageWindow();
    if (panel_ != nullptr) {
        // A panel kept from an earlier window; the next paint shows it at run time.
        panel_->setParent(Widget());
        // OnDraw takes isHidden() as its sign to fit and show the panel, so the panel is put in
        // that state explicitly.
        panel_->hide();
    }
}

void CwbBirdCtrl::OnWindowDestroying() {
    if (panel_ != nullptr) {
        panel_->hide();
        // Qt deletes a widget's children with it. Left in the window, the panel would be deleted
        // there, while panel_ and the bird still pointed to it.
        panel_->setParent(nullptr);
    }
    DestroyMessageWindow();
}

platform::LResult CwbBirdCtrl::OnWindowMessage(platform::MessageId message,
                                               platform::WParam wParam) {
    if (message != BirdEventMessage())
        return 0;
    // Keeps the low 32 bits as a signed number, so 0xFFFFFFFF is read as -1.
    const auto code = static_cast<int32_t>(wParam);
    if (panel_ != nullptr) {
        if (code == static_cast<int32_t>(BirdEvent::RecordingStarted))
            panel_->SetRecordingLight(true);
        else if (code == static_cast<int32_t>(BirdEvent::RecordingStopped))
            panel_->SetRecordingLight(false);
        else if (code == static_cast<int32_t>(BirdEvent::ClippingDetected))
            panel_->FlashClipLight();
    }
    // Outside the panel test, so codes without a light, and codes that come before there is a
    // panel, reach the host as well, as one Long argument.
    const platform::Variant argument[] = {platform::Variant::Long(code)};
    FireEvent(kNotificationDispId, argument);
    return 0;
}

// The new object is returned as a bare pointer and nothing here keeps it; its lifetime is in the
// hands of whoever receives it.
platform::Unknown* MakeBirdControl() {
    return static_cast<platform::Dispatch*>(new CwbBirdCtrl);
}

}  // namespace warblex::control
