#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "platform/ole_control.h"

namespace warblex::control {

// The general property page of a control: the dialog template of the page (200 for the bird,
// 201 for the engine) under the tab caption of the string of the same number, "General". The
// controls keep no properties, so the page exchanges no data: it is never dirty and Apply
// changes nothing.
class GeneralPropertyPage final : public platform::PropertyPage {
  public:
    explicit GeneralPropertyPage(uint32_t templateId);
    GeneralPropertyPage(const GeneralPropertyPage&) = delete;
    GeneralPropertyPage& operator=(const GeneralPropertyPage&) = delete;

    // Unknown
    platform::HResult QueryInterface(const platform::Guid& iid, void** object) override;
    uint32_t AddRef() override { return references_.Add(); }
    uint32_t Release() override;

    // PropertyPage
    platform::HResult GetPageInfo(platform::PropertyPageInfo* info) override;
    platform::HResult SetObjects(std::span<platform::Unknown* const> objects) override;
    platform::HResult Activate(platform::ContainerWindow parent, const platform::Rect& position,
                               bool modal) override;
    platform::HResult Deactivate() override;
    platform::HResult Show(bool visible) override;
    platform::HResult Move(const platform::Rect& position) override;
    platform::HResult IsPageDirty() override { return platform::kFalse; }
    platform::HResult Apply() override { return platform::kOk; }

    // The page's window while it is active.
    QWidget* Window() const { return window_.data(); }

  private:
    ~GeneralPropertyPage();

    const uint32_t templateId_;
    platform::ReferenceCount references_;
    std::vector<platform::ComPtr<platform::Unknown>> objects_;
    QPointer<QWidget> window_;
};

}  // namespace warblex::control
