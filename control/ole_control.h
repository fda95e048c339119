#pragma once

#include <QPointer>
#include <QRect>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "platform/dispatch.h"
#include "platform/event_sinks.h"
#include "platform/ole_control.h"
#include "platform/window.h"

class QImage;
class QPainter;
class QWidget;

namespace warblex::control {

class ControlWidget;

inline constexpr platform::Guid kIidQtViewObject =
    platform::GuidLiteral("D8A7C3E1-5B2F-4E69-9C14-7A0B3E8F6D25");

// The Qt-facing side of a control: how a Qt container draws a control that has no window of
// its own, and finds the window of one that has.
class QtViewObject : public platform::Unknown {
  public:
    // Draws the control over `bounds` of the container's painter, as its window would.
    virtual platform::HResult Draw(QPainter& painter, const QRect& bounds) = 0;
    // The control's own widget while it is in-place active with a window, else null.
    virtual QWidget* ControlWindow() = 0;

  protected:
    ~QtViewObject() = default;
};

// What both controls share, as the control framework gave it to them: reference counting and
// interfaces; dispatch by the class's dispatch map checked against the type library; the
// event sinks of the class's event interface; the client site with its ambient user mode;
// in-place activation, which gives the control its own QWidget inside the container's widget
// (or none, when the control and its container agree on windowless activation); the message
// window of the platform's window layer through which the control receives its notifications;
// extents, verbs and the property frame.
//
// Apartment threaded: the thread that creates a control is its only thread. Invoke from any
// other answers kWrongThread; everything else must come from it too.
//
// Lifetime: the last Release closes the control (as Close does) while it is still whole, so
// that the hooks below run for the derived class, and then deletes it.
class OleControl : public platform::Dispatch,
                   public platform::OleObject,
                   public platform::ConnectionPointContainer,
                   public QtViewObject {
  public:
    // Unknown
    platform::HResult QueryInterface(const platform::Guid& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // Dispatch
    const platform::TypeDescription* GetTypeInfo() override;
    platform::HResult GetIdOfName(std::string_view name, platform::DispId* id) override;
    platform::HResult Invoke(platform::DispId id, uint16_t flags,
                             std::span<const platform::Variant> arguments,
                             platform::Variant* result, uint32_t* argumentError) override;

    // OleObject
    platform::HResult SetClientSite(platform::ClientSite* site) override;
    platform::HResult GetUserClassId(platform::Guid* clsid) override;
    platform::HResult GetUserType(std::string* name) override;
    platform::HResult GetMiscStatus(uint32_t* status) override;
    platform::HResult SetExtent(const platform::Size& extent) override;
    platform::HResult GetExtent(platform::Size* extent) override;
    platform::HResult DoVerb(int32_t verb) override;
    platform::HResult SetObjectRects(const platform::Rect& position) override;
    platform::HResult InPlaceDeactivate() override;
    platform::HResult Close() override;
    platform::HResult OnAmbientPropertyChange(platform::DispId id) override;
    platform::HResult GetPages(std::vector<platform::Guid>* pages) override;

    // ConnectionPointContainer
    platform::HResult Advise(const platform::Guid& eventIid, platform::Dispatch* sink,
                             uint32_t* cookie) override;
    platform::HResult Unadvise(const platform::Guid& eventIid, uint32_t cookie) override;

    // QtViewObject
    platform::HResult Draw(QPainter& painter, const QRect& bounds) override;
    QWidget* ControlWindow() override;

    // The container's ambient user mode: true at run time, and when the container does not say.
    bool AmbientUserMode() const;
    // Whether the control is in-place active (with or without a window).
    bool IsInPlaceActive() const { return inPlaceActive_; }

  protected:
    // What the control framework learnt from each control class.
    struct ClassTraits {
        platform::Guid clsid;
        platform::Guid dispatchIid;
        platform::Guid eventIid;
        uint32_t userTypeNameId;
        uint32_t miscStatus;
        platform::Guid propertyPage;
        bool windowlessActivate;       // the control may be activated without a window
        platform::Size initialPixels;  // the initial size
    };

    explicit OleControl(const ClassTraits& traits);
    virtual ~OleControl();

    // Calls the dispatch map of the derived class.
    virtual platform::HResult InvokeMember(platform::DispId id, uint16_t flags,
                                           std::span<const platform::Variant> arguments,
                                           platform::Variant* result, uint32_t* argumentError) = 0;
    // Draws the control (its widget's paint, or a windowless draw).
    virtual void OnDraw(QPainter& painter, const QRect& bounds) = 0;
    // The control's widget changed size.
    virtual void OnSize(int width, int height) { (void)width, (void)height; }
    // The control's widget was created (in-place activation).
    virtual void OnWindowCreated() {}
    // The control's widget is about to be destroyed, by the control or by its Qt parent; its
    // children are still there.
    virtual void OnWindowDestroying() {}
    // A message for the message window (registered messages, kWmDestroy).
    virtual platform::LResult OnWindowMessage(platform::MessageId message,
                                              platform::WParam wParam) {
        (void)message, (void)wParam;
        return 0;
    }
    // The container asks for a new extent; the control may change it.
    virtual void OnSetExtent(platform::Size& extent) { (void)extent; }
    // Close: after deactivation, before the sinks and the site are released.
    virtual void OnClose() {}

    // Fires an event of the class's event interface into every attached sink.
    void FireEvent(platform::DispId id, std::span<const platform::Variant> arguments);
    // The message window of the platform's window layer, created on the control's thread;
    // destroying it sends kWmDestroy to OnWindowMessage first.
    void CreateMessageWindow();
    void DestroyMessageWindow();
    platform::WindowHandle MessageWindow() const {
        return messageWindow_.load(std::memory_order_acquire);
    }
    // The control's widget, or null.
    ControlWidget* Widget() const;
    // The parent for the control's modal dialogs: the container's window, or none.
    QWidget* DialogParent() const;
    // Shows one of the module's about boxes (dialog template `templateId`), modally.
    void ShowAboutBox(uint32_t templateId);
    // Draws one of the module's bitmaps stretched over `bounds`.
    static void DrawBitmap(QPainter& painter, const QRect& bounds, uint32_t bitmapId);
    bool OnControlThread() const;

  private:
    friend class ControlWidget;
    platform::HResult ActivateInPlace();
    void WidgetDestroyed(ControlWidget* widget);
    platform::HResult ShowPropertyFrame();

    const ClassTraits traits_;
    platform::ReferenceCount references_;
    const uint64_t threadId_;
    platform::ComPtr<platform::ClientSite> site_;
    platform::EventSinks sinks_;
    platform::Size extent_;
    bool inPlaceActive_ = false;
    bool closed_ = false;
    QPointer<ControlWidget> widget_;
    std::atomic<platform::WindowHandle> messageWindow_{platform::kNoWindow};
};

}  // namespace warblex::control
