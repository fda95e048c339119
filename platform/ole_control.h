#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/com_object.h"
#include "platform/type_library.h"

namespace platform {

// The container and control sides of embedding a control, reduced to what the controls use:
// the client site with its ambient properties, in-place activation inside the container's
// window, extents, verbs, and property pages.
//
// The container's window is opaque here: a ContainerWindow is whatever window object the
// container's user-interface toolkit uses (in a Qt container a QWidget*). The control's
// toolkit-facing code interprets it; this layer only passes it on. Everything runs on the
// container's user-interface thread.

using ContainerWindow = void*;

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Size&) const = default;
};

// Extents are in HIMETRIC units (0.01 mm), at 96 pixels per inch on screen.
constexpr int32_t PixelsToHimetric(int32_t pixels) {
    return (pixels * 2540 + 48) / 96;
}
constexpr int32_t HimetricToPixels(int32_t himetric) {
    return (himetric * 96 + 1270) / 2540;
}

// Ambient properties a control may ask its container for.
inline constexpr DispId kDispIdAmbientUserMode = -709;  // non-zero long: run time

inline constexpr Guid kIidClientSite = GuidLiteral("00000118-0000-0000-C000-000000000046");

// The container's side of one embedded control.
class ClientSite : public Unknown {
  public:
    // An ambient property; kMemberNotFound when the container does not offer it.
    virtual HResult GetAmbientProperty(DispId id, Variant* value) = 0;
    // The window the control is shown in and the control's place in it, in pixels. A null
    // window means the container has none to offer (no in-place activation).
    virtual HResult GetWindowContext(ContainerWindow* window, Rect* position) = 0;
    // True when the container draws a windowless control itself (it asks the control's view
    // object to draw) instead of giving it a window of its own.
    virtual bool CanWindowlessActivate() = 0;
    // A windowless control asks for a part of it to be drawn again.
    virtual void InvalidateRect(const Rect& area) = 0;

  protected:
    ~ClientSite() = default;
};

// Verbs a container asks a control to carry out.
namespace verbs {
inline constexpr int32_t kPrimary = 0;
inline constexpr int32_t kShow = -1;
inline constexpr int32_t kHide = -3;
inline constexpr int32_t kUiActivate = -4;
inline constexpr int32_t kInPlaceActivate = -5;
inline constexpr int32_t kProperties = -7;
}  // namespace verbs

// Misc status bits: how a container should treat a control.
namespace misc_status {
inline constexpr uint32_t kRecomposeOnResize = 0x1;
inline constexpr uint32_t kCantLinkInside = 0x10;
inline constexpr uint32_t kInsideOut = 0x80;
inline constexpr uint32_t kActivateWhenVisible = 0x100;
inline constexpr uint32_t kInvisibleAtRuntime = 0x400;
inline constexpr uint32_t kSetClientSiteFirst = 0x20000;
}  // namespace misc_status

inline constexpr Guid kIidOleObject = GuidLiteral("00000112-0000-0000-C000-000000000046");

// The control's side.
class OleObject : public Unknown {
  public:
    // The container's site (a control asks it for ambient properties and its window); null
    // detaches the control from its container.
    virtual HResult SetClientSite(ClientSite* site) = 0;
    virtual HResult GetUserClassId(Guid* clsid) = 0;
    // The class's user type name ("wbBird Control").
    virtual HResult GetUserType(std::string* name) = 0;
    virtual HResult GetMiscStatus(uint32_t* status) = 0;
    // The control's size in HIMETRIC; a control may answer SetExtent with a size of its own.
    virtual HResult SetExtent(const Size& extent) = 0;
    virtual HResult GetExtent(Size* extent) = 0;
    // kInPlaceActivate (and kShow, kUiActivate, kPrimary): the control takes its place in the
    // site's window (its own window inside it, or none when activated windowless); kHide hides
    // it; kProperties shows its property pages, modally.
    virtual HResult DoVerb(int32_t verb) = 0;
    // The control's new place in the container's window, in pixels.
    virtual HResult SetObjectRects(const Rect& position) = 0;
    // Leaves in-place activation: the control's window is destroyed.
    virtual HResult InPlaceDeactivate() = 0;
    // Leaves the container: deactivates, destroys every window of the control and releases
    // the site and the event sinks.
    virtual HResult Close() = 0;
    // The container says that an ambient property changed (kDispIdUnknown: several).
    virtual HResult OnAmbientPropertyChange(DispId id) = 0;
    // The property pages the control offers, by class id.
    virtual HResult GetPages(std::vector<Guid>* pages) = 0;

  protected:
    ~OleObject() = default;
};

inline constexpr Guid kIidPropertyPage = GuidLiteral("B196B28D-BAB4-101A-B69C-00AA00341D07");

struct PropertyPageInfo {
    std::string title;  // the tab caption
    Size size;          // pixels
};

// One page of a property frame.
class PropertyPage : public Unknown {
  public:
    virtual HResult GetPageInfo(PropertyPageInfo* info) = 0;
    // The objects whose properties the page edits.
    virtual HResult SetObjects(std::span<Unknown* const> objects) = 0;
    // Creates the page's window inside `parent` at `position`.
    virtual HResult Activate(ContainerWindow parent, const Rect& position, bool modal) = 0;
    // Destroys the page's window.
    virtual HResult Deactivate() = 0;
    virtual HResult Show(bool visible) = 0;
    virtual HResult Move(const Rect& position) = 0;
    // kOk when the page holds changes not yet applied, kFalse otherwise.
    virtual HResult IsPageDirty() = 0;
    virtual HResult Apply() = 0;

  protected:
    ~PropertyPage() = default;
};

}  // namespace platform
