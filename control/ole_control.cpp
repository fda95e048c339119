/*
 * Implements what the controls share as embedded objects: interface lookup, activation in a
 * container, events, dialogs and a message window. A container sets a client site, then activates
 * the control by a verb; the control draws either in a ControlWidget made inside the container's
 * widget or, when windowless, through Draw. Hooks such as OnWindowCreated and OnClose let a
 * control take part along the way. Close does its work once, on the container's call or at the
 * last Release, and the control cannot be activated afterwards. Widget, site and sinks are shared
 * state, and the widget and the site may be absent.
 */
#include "control/ole_control.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>

#include "control/control_widget.h"
#include "control/dialogs.h"
#include "control/module.h"
#include "control/object_factory.h"
#include "control/resources.h"
#include "control/type_library.h"
#include "platform/thread.h"

namespace warblex::control {
namespace {

// Answers null when there is no site or it gives no window context, and then leaves `place` as it
// was.
QWidget* ContainerWidget(platform::ClientSite* site, QRect* place) {
    if (site == nullptr)
        return nullptr;
    platform::ContainerWindow window = nullptr;
    platform::Rect position;
    if (platform::Failed(site->GetWindowContext(&window, &position)))
        return nullptr;
    *place = QRect(position.left, position.top, position.Width(), position.Height());
    // In a Qt container the opaque window is the container's QWidget (platform/ole_control.h).
    return static_cast<QWidget*>(window);
}

}  // namespace

// The creating thread becomes the control's thread, the one Invoke accepts. Extents are kept in
// HIMETRIC units, so the initial pixel size is converted at once.
OleControl::OleControl(const ClassTraits& traits)
    : traits_(traits),
      threadId_(platform::CurrentThreadId()),
      extent_{platform::PixelsToHimetric(traits.initialPixels.width),
              platform::PixelsToHimetric(traits.initialPixels.height)} {
    ModuleUsage().ObjectCreated();
}

OleControl::~OleControl() {
    ModuleUsage().ObjectDestroyed();
}

// --- Unknown ---

platform::HResult OleControl::QueryInterface(const platform::Guid& iid, void** object) {
    if (object == nullptr)
        return platform::kPointer;
    *object = nullptr;
    // Unknown is answered through the Dispatch base, so each query for it gives the same pointer,
    // by which COM tells whether two objects are one. The casts matter because `object` is a void
    // pointer and nothing adjusts it to the right base later.
    if (iid == platform::kIidUnknown || iid == platform::kIidDispatch || iid == traits_.dispatchIid)
        *object = static_cast<platform::Dispatch*>(this);
    else if (iid == platform::kIidOleObject)
        *object = static_cast<platform::OleObject*>(this);
    else if (iid == platform::kIidConnectionPointContainer)
        *object = static_cast<platform::ConnectionPointContainer*>(this);
    else if (iid == kIidQtViewObject)
        *object = static_cast<QtViewObject*>(this);
    else
        return platform::kNoInterface;
    AddRef();
    return platform::kOk;
}

uint32_t OleControl::AddRef() {
    return references_.Add();
}

uint32_t OleControl::Release() {
    const uint32_t left = references_.Drop();
    if (left == 0) {
        // Closing comes before the delete: in this class's destructor any derived part would
        // already be gone when the hooks run. The widget also holds a plain reference to the
        // control and has to go first.
        Close();
        delete this;
    }
    return left;
}

// --- Dispatch ---

const platform::TypeDescription* OleControl::GetTypeInfo() {
    return platform::FindType(WarblexTypeLibrary(), traits_.dispatchIid);
}

platform::HResult OleControl::GetIdOfName(std::string_view name, platform::DispId* id) {
    if (id == nullptr)
        return platform::kPointer;
    *id = platform::kDispIdUnknown;
    // An unknown name and a dispatch interface missing from the type library end alike, with the
    // id left at kDispIdUnknown.
    const platform::TypeDescription* type = GetTypeInfo();
    const platform::FunctionDescription* function =
        type != nullptr ? platform::FindFunctionByName(*type, name) : nullptr;
    if (function == nullptr)
        return platform::kUnknownName;
    *id = function->dispId;
    return platform::kOk;
}

platform::HResult OleControl::Invoke(platform::DispId id, uint16_t flags,
                                     std::span<const platform::Variant> arguments,
                                     platform::Variant* result, uint32_t* argumentError) {
    if (!OnControlThread())
        return platform::kWrongThread;
    return InvokeMember(id, flags, arguments, result, argumentError);
}

// --- OleObject ---

platform::HResult OleControl::SetClientSite(platform::ClientSite* site) {
    site_ = platform::ComPtr<platform::ClientSite>::Share(site);
    return platform::kOk;
}

platform::HResult OleControl::GetUserClassId(platform::Guid* clsid) {
    if (clsid == nullptr)
        return platform::kPointer;
    *clsid = traits_.clsid;
    return platform::kOk;
}

platform::HResult OleControl::GetUserType(std::string* name) {
    if (name == nullptr)
        return platform::kPointer;
    *name = ResourceString(traits_.userTypeNameId);
    return platform::kOk;
}

platform::HResult OleControl::GetMiscStatus(uint32_t* status) {
    if (status == nullptr)
        return platform::kPointer;
    *status = traits_.miscStatus;
    return platform::kOk;
}

platform::HResult OleControl::SetExtent(const platform::Size& extent) {
    platform::Size asked = extent;
    // The hook is given a copy, and what `asked` holds afterwards becomes the extent.
    OnSetExtent(asked);
    extent_ = asked;
    return platform::kOk;
}

platform::HResult OleControl::GetExtent(platform::Size* extent) {
    if (extent == nullptr)
        return platform::kPointer;
    *extent = extent_;
    return platform::kOk;
}

platform::HResult OleControl::DoVerb(int32_t verb) {
    switch (verb) {
        case platform::verbs::kPrimary:
        case platform::verbs::kShow:
        case platform::verbs::kUiActivate:
        case platform::verbs::kInPlaceActivate:
            return ActivateInPlace();
        case platform::verbs::kHide:
            if (ControlWidget* widget = Widget())
                widget->hide();
            return platform::kOk;
        case platform::verbs::kProperties:
            return ShowPropertyFrame();
        default:
            return platform::kNotImplemented;
    }
}

platform::HResult OleControl::ActivateInPlace() {
    if (closed_)
        return platform::kUnexpected;
    if (inPlaceActive_)
        return platform::kOk;
    QRect place;
    QWidget* container = ContainerWidget(site_.get(), &place);
    // Windowless activation needs both the class and the site to agree. It wins even when there is
    // a container widget, and it does not need one.
    const bool windowless = traits_.windowlessActivate && site_ && site_->CanWindowlessActivate();
    if (!windowless && container == nullptr)
        return platform::kUnexpected;  // nowhere to be shown
    // Set before OnWindowCreated runs, so that activating again from the hook returns early
    // instead of making a second widget.
    inPlaceActive_ = true;
    if (windowless)
        return platform::kOk;
    widget_ = new ControlWidget(*this, container);
    widget_->setGeometry(place);
    OnWindowCreated();
    // A control that is invisible at run time keeps its window hidden there.
    const bool hidden =
        (traits_.miscStatus & platform::misc_status::kInvisibleAtRuntime) != 0 && AmbientUserMode();
    // Read anew, because the widget may have ended during the hook.
    if (ControlWidget* widget = Widget())
        widget->setVisible(!hidden);
    return platform::kOk;
}

platform::HResult OleControl::SetObjectRects(const platform::Rect& position) {
    if (ControlWidget* widget = Widget())
        widget->setGeometry(position.left, position.top, position.Width(), position.Height());
    return platform::kOk;
}

platform::HResult OleControl::InPlaceDeactivate() {
    // A windowless control has no widget whose destructor would clear the flag; deleting null then
    // does nothing.
    inPlaceActive_ = false;
    delete Widget();  // its destructor reports to WidgetDestroyed
    return platform::kOk;
}

void OleControl::WidgetDestroyed(ControlWidget* widget) {
    // The end of some other widget must not reset the state that belongs to the current one.
    if (widget_.data() != widget && !widget_.isNull())
        return;
    OnWindowDestroying();
    widget_.clear();
    inPlaceActive_ = false;
}

platform::HResult OleControl::Close() {
    if (closed_)
        return platform::kOk;
    // Marked first, so that a Close coming back from a hook returns at once. The widget goes next,
    // while sinks and site go last, so the hooks can still fire events and ask the container.
    closed_ = true;
    InPlaceDeactivate();
    OnClose();
    DestroyMessageWindow();
    sinks_.Clear();
    site_.Reset();
    return platform::kOk;
}

platform::HResult OleControl::OnAmbientPropertyChange(platform::DispId id) {
    // By OLE convention kDispIdUnknown means that several ambient properties may have changed, so
    // it is handled like a change of user mode.
    if (id != platform::kDispIdAmbientUserMode && id != platform::kDispIdUnknown)
        return platform::kOk;
    if (ControlWidget* widget = Widget()) {
        widget->update();
    } else if (inPlaceActive_ && site_) {
        // With no widget to update, the site is asked to repaint; the rectangle is the extent
        // converted back to pixels.
        site_->InvalidateRect(platform::Rect{0, 0, platform::HimetricToPixels(extent_.width),
                                             platform::HimetricToPixels(extent_.height)});
    }
    return platform::kOk;
}

platform::HResult OleControl::GetPages(std::vector<platform::Guid>* pages) {
    if (pages == nullptr)
        return platform::kPointer;
    *pages = {traits_.propertyPage};
    return platform::kOk;
}

// --- ConnectionPointContainer ---

platform::HResult OleControl::Advise(const platform::Guid& eventIid, platform::Dispatch* sink,
                                     uint32_t* cookie) {
    // A control has one event interface, so a single sink list serves it and other ids are
    // refused.
    if (eventIid != traits_.eventIid)
        return platform::kNoInterface;
    return sinks_.Advise(sink, cookie);
}

platform::HResult OleControl::Unadvise(const platform::Guid& eventIid, uint32_t cookie) {
    if (eventIid != traits_.eventIid)
        return platform::kNoInterface;
    return sinks_.Unadvise(cookie);
}

void OleControl::FireEvent(platform::DispId id, std::span<const platform::Variant> arguments) {
    sinks_.Fire(id, arguments);
}

// --- QtViewObject ---

platform::HResult OleControl::Draw(QPainter& painter, const QRect& bounds) {
    OnDraw(painter, bounds);
    return platform::kOk;
}

QWidget* OleControl::ControlWindow() {
    return Widget();
}

ControlWidget* OleControl::Widget() const {
    return widget_.data();
}

// --- For the controls ---

bool OleControl::AmbientUserMode() const {
    platform::Variant mode;
    // With no site, or one that does not answer, the control behaves as at run time.
    if (!site_ ||
        platform::Failed(site_->GetAmbientProperty(platform::kDispIdAmbientUserMode, &mode)))
        return true;
    // Converted so that other variant types can be read too; a COM boolean true is -1, which
    // counts as true like any other nonzero number.
    platform::Variant asLong;
    if (platform::Failed(platform::ChangeType(mode, platform::VarType::Long, asLong)))
        return true;
    return asLong.AsLong() != 0;
}

bool OleControl::OnControlThread() const {
    return platform::CurrentThreadId() == threadId_;
}

void OleControl::CreateMessageWindow() {
    // A second call keeps the existing window. The window's procedure captures this control, so
    // the window must be destroyed before the control is, which Close sees to.
    if (MessageWindow() != platform::kNoWindow)
        return;
    // Release order publishes the handle to threads that read it with acquire order.
    messageWindow_.store(
        platform::CreateWindow(
            [this](platform::WindowHandle, platform::MessageId message, platform::WParam wParam,
                   platform::LParam) { return OnWindowMessage(message, wParam); }),
        std::memory_order_release);
}

// Close calls this for a control that made no message window too; there is then nothing to do.
void OleControl::DestroyMessageWindow() {
    const platform::WindowHandle window = MessageWindow();
    if (window == platform::kNoWindow)
        return;
    // The procedure hears kWmDestroy while posts still reach the window; after that nothing
    // more is posted to it.
    platform::DestroyWindow(window);
    messageWindow_.store(platform::kNoWindow, std::memory_order_release);
}

// Dialogs are owned by the top-level window around the container, or by nothing when there is no
// container.
QWidget* OleControl::DialogParent() const {
    QRect ignored;
    QWidget* container = ContainerWidget(site_.get(), &ignored);
    return container != nullptr ? container->window() : nullptr;
}

void OleControl::ShowAboutBox(uint32_t templateId) {
    if (std::unique_ptr<QDialog> dialog = MakeModuleDialog(templateId, DialogParent()))
        dialog->exec();
}

// A missing bitmap leaves the area unpainted; otherwise the picture is stretched to fill the
// bounds.
void OleControl::DrawBitmap(QPainter& painter, const QRect& bounds, uint32_t bitmapId) {
    const platform::BinaryResource* bitmap = WarblexResources().Bitmap(bitmapId);
    if (bitmap == nullptr)
        return;
    QImage image;
    image.loadFromData(bitmap->bytes.data(), static_cast<int>(bitmap->bytes.size()), "PNG");
    painter.drawImage(bounds, image);
}

// The properties verb: a modal frame with one tab per property page of the control.
platform::HResult OleControl::ShowPropertyFrame() {
    std::vector<platform::Guid> pageIds;
    GetPages(&pageIds);
    QDialog frame(DialogParent());
    frame.setModal(true);
    frame.setWindowTitle(QString::fromUtf8(ResourceString(traits_.userTypeNameId)) + " Properties");
    auto* layout = new QVBoxLayout(&frame);
    auto* tabs = new QTabWidget(&frame);
    layout->addWidget(tabs);
    std::vector<platform::ComPtr<platform::PropertyPage>> pages;
    for (const platform::Guid& pageId : pageIds) {
        // A page that cannot be made gets no tab, and the others still show.
        ObjectFactory* factory = FactoryOf(pageId);
        platform::ComPtr<platform::PropertyPage> page;
        if (factory == nullptr || platform::Failed(factory->CreateInstance(
                                      nullptr, platform::kIidPropertyPage, page.Receive())))
            continue;
        platform::PropertyPageInfo info;
        page->GetPageInfo(&info);
        auto* holder = new QWidget(tabs);
        // The page's window is not in a layout, so this minimum is what makes the tabs leave room
        // for it.
        holder->setMinimumSize(info.size.width, info.size.height);
        platform::Unknown* objects[] = {static_cast<platform::Dispatch*>(this)};
        page->SetObjects(objects);
        page->Activate(holder, platform::Rect{0, 0, info.size.width, info.size.height}, true);
        tabs->addTab(holder, QString::fromStdString(info.title));
        // Keeping the reference keeps the page alive while the frame is open; a general page
        // released here would delete its window and leave the tab empty.
        pages.push_back(std::move(page));
    }
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, &frame);
    layout->addWidget(buttons);
    auto applyAll = [&pages] {
        for (const auto& page : pages)
            page->Apply();
    };
    // OK applies the pages and closes; Cancel closes without applying, and does not undo an
    // earlier Apply.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &frame, [&] {
        applyAll();
        frame.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &frame, &QDialog::reject);
    QObject::connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, &frame,
                     applyAll);
    frame.exec();
    // The pages give up their windows while the holders still exist. `pages` is declared after
    // `frame`, so its references are released before the frame is destroyed.
    for (const auto& page : pages)
        page->Deactivate();
    return platform::kOk;
}

}  // namespace warblex::control
