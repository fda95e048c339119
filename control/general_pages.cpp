/*
 * Shows one of the module's templates as a property page inside a container's window. The
 * container asks for title and size, hands over the objects and activates the page, which builds a
 * fresh child window; Show and Move then act on that window until Deactivate deletes it. The
 * window is held by a QPointer, which turns null by itself when the container deletes the window
 * first, and the methods that use it allow for that.
 */
#include "control/general_pages.h"

#include "control/dialogs.h"
#include "control/module.h"
#include "control/object_makers.h"
#include "control/resources.h"
#include "pages/dialog_template.h"

namespace warblex::control {

GeneralPropertyPage::GeneralPropertyPage(uint32_t templateId) : templateId_(templateId) {
    ModuleUsage().ObjectCreated();
}

// Deactivating here keeps the window from outliving its page when the last reference goes without
// a Deactivate call.
GeneralPropertyPage::~GeneralPropertyPage() {
    Deactivate();
    ModuleUsage().ObjectDestroyed();
}

platform::HResult GeneralPropertyPage::QueryInterface(const platform::Guid& iid, void** object) {
    if (object == nullptr)
        return platform::kPointer;
    if (iid == platform::kIidUnknown || iid == platform::kIidPropertyPage) {
        *object = static_cast<platform::PropertyPage*>(this);
        AddRef();
        return platform::kOk;
    }
    *object = nullptr;
    return platform::kNoInterface;
}

uint32_t GeneralPropertyPage::Release() {
    const uint32_t left = references_.Drop();
    if (left == 0)
        delete this;
    return left;
}

platform::HResult GeneralPropertyPage::GetPageInfo(platform::PropertyPageInfo* info) {
    if (info == nullptr)
        return platform::kPointer;
    // The page number must be one in the template table, as it is for both makers below.
    const ModuleDialogTemplate* page = FindModuleDialog(templateId_);
    const QSize size = pages::DialogUnitsToPixels(0, 0, page->cx, page->cy,
                                                  pages::BaseUnitsOf(pages::DialogFont()))
                           .size();
    info->title = ResourceString(templateId_);  // the caption string has the page's number
    info->size = platform::Size{size.width(), size.height()};
    return platform::kOk;
}

platform::HResult GeneralPropertyPage::SetObjects(std::span<platform::Unknown* const> objects) {
    // Each call replaces the earlier set; an empty one just lets go of it.
    objects_.clear();
    for (platform::Unknown* object : objects)
        objects_.push_back(platform::ComPtr<platform::Unknown>::Share(object));
    return platform::kOk;
}

platform::HResult GeneralPropertyPage::Activate(platform::ContainerWindow parent,
                                                const platform::Rect& position, bool) {
    // A second activation replaces the window instead of leaving two in the container.
    Deactivate();
    window_ = new QWidget(static_cast<QWidget*>(parent));
    BuildDialog(*FindModuleDialog(templateId_), *window_);
    window_->move(position.left, position.top);
    window_->show();
    return platform::kOk;
}

platform::HResult GeneralPropertyPage::Deactivate() {
    delete window_.data();
    return platform::kOk;
}

platform::HResult GeneralPropertyPage::Show(bool visible) {
    if (window_)
        window_->setVisible(visible);
    return platform::kOk;
}

platform::HResult GeneralPropertyPage::Move(const platform::Rect& position) {
    if (window_)
        window_->move(position.left, position.top);
    return platform::kOk;
}

platform::Unknown* MakeBirdPropertyPage() {
    return new GeneralPropertyPage(resource_id::kBirdPageTemplate);
}

platform::Unknown* MakeEnginePropertyPage() {
    return new GeneralPropertyPage(resource_id::kEnginePageTemplate);
}

}  // namespace warblex::control
