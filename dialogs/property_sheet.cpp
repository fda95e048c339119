/*
 * Shows borrowed pages as the tabs of one modal window. DoModal builds the frame, lets the
 * services run it, then tears everything down. A page's own window is created by ShowPage on the
 * first visit to its tab, whether the user or SetActivePage switches to it. The destructor still
 * calls into the pages, so they must outlive the sheet.
 */
#include "dialogs/property_sheet.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "dialogs/dialog_services.h"
#include "dialogs/qt_text.h"

namespace warblex::dialogs {

// The plain pointers belong to the dialog's widget tree and die with it. The QPointer turns null
// if the dialog is deleted elsewhere, which is why the accessors test Window() before using the
// others.
struct PropertySheet::Widgets {
    QPointer<QDialog> dialog;
    QTabWidget* tabs = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* apply = nullptr;
    std::vector<QWidget*> tabPages;  // the tab's holder of each page's window
};

PropertySheet::PropertySheet(std::string caption, DialogServices& services)
    : caption_(std::move(caption)), services_(services) {}

PropertySheet::~PropertySheet() {
    Destroy();
}

void PropertySheet::AddPage(PropertyPage& page) {
    pages_.push_back(&page);
}

int PropertySheet::DoModal() {
    Build();
    const int result = services_.RunModal(*this);
    Destroy();
    return result;
}

QWidget* PropertySheet::Window() const {
    return window_ ? window_->dialog.data() : nullptr;
}

PropertyPage* PropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int PropertySheet::GetActiveIndex() const {
    return Window() != nullptr ? window_->tabs->currentIndex() : -1;
}

bool PropertySheet::SetActivePage(int index) {
    if (Window() == nullptr || GetPage(index) == nullptr)
        return false;
    // Qt signals only a changed index, so ShowPage is also called directly; when the signal has
    // already built the page, that second call does nothing.
    window_->tabs->setCurrentIndex(index);
    ShowPage(index);
    return true;
}

QWidget* PropertySheet::OkButton() const {
    return Window() != nullptr ? window_->ok : nullptr;
}

QWidget* PropertySheet::CancelButton() const {
    return Window() != nullptr ? window_->cancel : nullptr;
}

QWidget* PropertySheet::ApplyButton() const {
    return Window() != nullptr ? window_->apply : nullptr;
}

void PropertySheet::Build() {
    Destroy();
    window_ = std::make_unique<Widgets>();
    auto* dialog = new QDialog(nullptr);
    window_->dialog = dialog;
    dialog->setWindowTitle(QtText(caption_));
    // The sheet takes the font of its first page.
    if (!pages_.empty())
        pages_.front()->ApplyFont(dialog);

    // Every tab is as large as the largest page.
    int width = 0;
    int height = 0;
    // No page has a window at this point, so the sizes come from the templates. Pages of 300 x 200
    // and 250 x 260 give tabs of 300 x 260.
    for (const PropertyPage* page : pages_) {
        width = std::max(width, page->PixelWidth());
        height = std::max(height, page->PixelHeight());
    }
    window_->tabs = new QTabWidget(dialog);
    // Every tab stays readable: the sheet widens to show them all in one row.
    window_->tabs->setUsesScrollButtons(false);
    window_->tabs->setElideMode(Qt::ElideNone);
    for (PropertyPage* page : pages_) {
        // The tab widget takes ownership in addTab. Holders are stored in page order because
        // ShowPage uses the page's index to find its holder.
        auto* holder = new QWidget;
        holder->setFixedSize(width, height);
        window_->tabs->addTab(holder, QtText(page->Caption()));
        window_->tabPages.push_back(holder);
    }

    window_->ok = new QPushButton("OK", dialog);
    window_->cancel = new QPushButton("Cancel", dialog);
    window_->apply = new QPushButton("&Apply", dialog);
    window_->ok->setDefault(true);
    window_->apply->setEnabled(false);
    QObject::connect(window_->ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(window_->cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(window_->ok);
    buttons->addWidget(window_->cancel);
    buttons->addWidget(window_->apply);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(window_->tabs);
    layout->addLayout(buttons);
    // The window follows its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (!pages_.empty())
        ShowPage(0);
    // Connected last because adding the first tab already emits currentChanged, at a moment when
    // tabPages has no entry for it. With the dialog as context, the connection ends when the
    // dialog does.
    QObject::connect(window_->tabs, &QTabWidget::currentChanged, dialog,
                     [this](int index) { ShowPage(index); });
}

void PropertySheet::ShowPage(int index) {
    PropertyPage* page = GetPage(index);
    // A page that has a window keeps it, so returning to a tab neither resets its controls nor
    // runs OnInitDialog again.
    if (page == nullptr || Window() == nullptr || page->Window() != nullptr)
        return;
    page->Create(window_->tabPages[static_cast<size_t>(index)]);
    // A child added to a visible parent stays hidden until it is shown.
    page->Window()->show();
}

void PropertySheet::Destroy() {
    // The pages' windows go first, while their objects still know them.
    for (PropertyPage* page : pages_)
        page->DestroyWindow();
    if (window_) {
        // Deleting the dialog takes the tabs, holders and buttons along; a null pointer here is
        // harmless.
        delete window_->dialog.data();
        window_.reset();
    }
}

}  // namespace warblex::dialogs
