#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog.h"

class QWidget;

namespace warblex::dialogs {

// One tab of a property sheet: a dialog whose caption is the tab's text. Its window is built,
// and its OnInitDialog run, when its tab is first shown.
class PropertyPage : public Dialog {
  public:
    using Dialog::Dialog;
    std::string Caption() const { return Template().caption; }
};

// A modal property sheet: a window with a caption, one tab per page in the order added, and
// the buttons OK, Cancel and Apply. The buttons end the modal run only: pages that write every
// change at once need nothing from them, so Apply stays disabled and Cancel keeps what was
// changed.
//
// GUI thread only.
class PropertySheet {
  public:
    PropertySheet(std::string caption, DialogServices& services);
    // Destroys the window (and with it the pages' windows).
    ~PropertySheet();
    PropertySheet(const PropertySheet&) = delete;
    PropertySheet& operator=(const PropertySheet&) = delete;

    // Adds a page after the others; the sheet does not own it. Before DoModal only.
    void AddPage(PropertyPage& page);

    // Builds the window, shows page 0, runs the services' modal loop, then destroys the window
    // and the pages' windows. kIdOk or kIdCancel.
    int DoModal();

    // While DoModal runs: the sheet's window (a QDialog), null otherwise.
    QWidget* Window() const;
    const std::string& Caption() const { return caption_; }
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* GetPage(int index) const;
    // The index of the page shown, -1 without a window.
    int GetActiveIndex() const;
    // Shows page `index` (building it when it is shown for the first time); false when there is
    // no such page or no window.
    bool SetActivePage(int index);
    // The buttons, for a person's clicks; null without a window.
    QWidget* OkButton() const;
    QWidget* CancelButton() const;
    QWidget* ApplyButton() const;

  private:
    struct Widgets;

    void Build();
    void Destroy();
    void ShowPage(int index);

    std::string caption_;
    DialogServices& services_;
    std::vector<PropertyPage*> pages_;
    std::unique_ptr<Widgets> window_;
};

}  // namespace warblex::dialogs
