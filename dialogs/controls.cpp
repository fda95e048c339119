/*
 * Carries out the operations of bound controls on the Qt widgets behind them. A call first asks
 * LiveWidget for the widget as the class it needs; a null answer means that the control is
 * unbound, its window has gone or the widget is of another class, and the call then does nothing
 * or gives an empty value. Texts go through the dialog by id, while states, ranges and items are
 * handled on the widget directly. The dialog holds plain pointers to bound objects, so a control
 * takes itself off the dialog when it is destroyed.
 */
#include "dialogs/controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "dialogs/dialog.h"
#include "dialogs/qt_text.h"

namespace warblex::dialogs {

namespace {

// The widget of a bound control whose dialog still has its window; null otherwise.
template <typename W>
W* LiveWidget(const Control& control) {
    // Both tests come before Widget() is used: when Qt deletes the window along with its parent,
    // Window() turns null but the control's widget pointer keeps its old value, and the cast would
    // read freed memory.
    Dialog* dialog = control.Parent();
    if (dialog == nullptr || dialog->Window() == nullptr)
        return nullptr;
    return qobject_cast<W*>(control.Widget());
}

}  // namespace

Control::~Control() {
    // The pointer is null if the object was never bound or DestroyWindow has let it go already.
    // Without Unbind the dialog would go on notifying a destroyed object.
    if (dialog_ != nullptr)
        dialog_->Unbind(id_);
}

bool Control::SubclassDlgItem(int id, Dialog& dialog) {
    return dialog.Bind(id, *this);
}

void Control::EnableWindow(bool enable) {
    if (QWidget* widget = LiveWidget<QWidget>(*this))
        widget->setEnabled(enable);
}

bool Control::IsWindowEnabled() const {
    QWidget* widget = LiveWidget<QWidget>(*this);
    return widget != nullptr && widget->isEnabled();
}

void Control::SetWindowText(const std::string& text) {
    if (LiveWidget<QWidget>(*this) != nullptr)
        dialog_->SetDlgItemText(id_, text);
}

std::string Control::GetWindowText() const {
    return LiveWidget<QWidget>(*this) != nullptr ? dialog_->GetDlgItemText(id_) : std::string();
}

std::string Control::GetWindowText(int maxChars) const {
    // QString::left takes a negative count to mean the whole string, so such a count has to be
    // caught here.
    if (LiveWidget<QWidget>(*this) == nullptr || maxChars <= 0)
        return {};
    // The text is cut as a QString, so maxChars counts UTF-16 units and not the bytes of the
    // std::string.
    return StdText(QtText(dialog_->GetDlgItemText(id_)).left(maxChars));
}

void Control::Invalidate() {
    if (QWidget* widget = LiveWidget<QWidget>(*this))
        widget->update();
}

bool Button::GetCheck() const {
    auto* button = LiveWidget<QAbstractButton>(*this);
    return button != nullptr && button->isChecked();
}

void Button::SetCheck(bool checked) {
    // setChecked does not emit clicked, the signal the dialog listens to, so no Clicked
    // notification follows.
    if (auto* button = LiveWidget<QAbstractButton>(*this))
        button->setChecked(checked);
}

void Trackbar::SetRange(int min, int max, bool redraw) {
    auto* slider = LiveWidget<QSlider>(*this);
    if (slider == nullptr)
        return;
    // Qt moves the value into the new range if it lies outside. For the page below, 0 to 100 gives
    // 20, while 0 to 3 gives 0 by integer division and is raised to 1. The subtraction is done in
    // long long because max - min can overflow an int.
    slider->setRange(min, max);
    // The trackbar's page is a fifth of its range, a line one position.
    slider->setPageStep(static_cast<int>(std::max((static_cast<long long>(max) - min) / 5, 1LL)));
    slider->setSingleStep(1);
    if (redraw)
        slider->update();
}

int Trackbar::GetRangeMin() const {
    auto* slider = LiveWidget<QSlider>(*this);
    return slider != nullptr ? slider->minimum() : 0;
}

int Trackbar::GetRangeMax() const {
    auto* slider = LiveWidget<QSlider>(*this);
    return slider != nullptr ? slider->maximum() : 0;
}

void Trackbar::SetPos(int position) {
    if (auto* slider = LiveWidget<QSlider>(*this)) {
        // setValue does not emit actionTriggered, the signal from which scroll codes are made, so
        // the control is not told of its own move.
        slider->setValue(position);
        slider->update();
    }
}

int Trackbar::GetPos() const {
    // While an action is being told, the thumb's position is already the new one.
    auto* slider = LiveWidget<QSlider>(*this);
    return slider != nullptr ? slider->sliderPosition() : 0;
}

void Trackbar::SetTicFreq(int frequency) {
    if (auto* slider = LiveWidget<QSlider>(*this))
        slider->setTickInterval(frequency);
}

int Trackbar::GetTicFreq() const {
    auto* slider = LiveWidget<QSlider>(*this);
    return slider != nullptr ? slider->tickInterval() : 0;
}

bool Trackbar::IsVertical() const {
    auto* slider = LiveWidget<QSlider>(*this);
    return slider != nullptr && slider->orientation() == Qt::Vertical;
}

// List boxes and drop-down lists keep the same things in different widgets; the operations
// below address whichever the control is. Programmatic changes are made with the widget's
// signals blocked, so that only a user's change is told as SelectionChange.

int ListControl::AddString(const std::string& text) {
    if (auto* list = LiveWidget<QListWidget>(*this)) {
        const QSignalBlocker quiet(list);
        list->addItem(QtText(text));
        return list->count() - 1;
    }
    if (auto* combo = LiveWidget<QComboBox>(*this)) {
        const QSignalBlocker quiet(combo);
        // For an empty drop-down list this is -1. Adding the first item makes Qt select 0, the
        // line below puts -1 back, and the new item's index 0 is returned.
        const int current = combo->currentIndex();
        combo->addItem(QtText(text));
        // Qt selects the first item added; a list selects nothing by itself.
        combo->setCurrentIndex(current);
        return combo->count() - 1;
    }
    return -1;
}

void ListControl::ResetContent() {
    if (auto* list = LiveWidget<QListWidget>(*this)) {
        const QSignalBlocker quiet(list);
        list->clear();
    } else if (auto* combo = LiveWidget<QComboBox>(*this)) {
        const QSignalBlocker quiet(combo);
        combo->clear();
    }
}

int ListControl::GetCount() const {
    if (auto* list = LiveWidget<QListWidget>(*this))
        return list->count();
    if (auto* combo = LiveWidget<QComboBox>(*this))
        return combo->count();
    return 0;
}

std::string ListControl::GetText(int index) const {
    if (auto* list = LiveWidget<QListWidget>(*this)) {
        // QListWidget::item gives null for an index out of range, so the list needs no range test
        // of its own.
        const QListWidgetItem* item = list->item(index);
        return item != nullptr ? StdText(item->text()) : std::string();
    }
    if (auto* combo = LiveWidget<QComboBox>(*this)) {
        return index >= 0 && index < combo->count() ? StdText(combo->itemText(index))
                                                    : std::string();
    }
    return {};
}

void ListControl::SetItemData(int index, uintptr_t data) {
    // The integer is stored and read back as the same type, qulonglong. Both widgets keep it under
    // Qt::UserRole, the default role of the drop-down list's calls. An item that was never given
    // data reads as 0.
    const QVariant value = QVariant::fromValue<qulonglong>(data);
    if (auto* list = LiveWidget<QListWidget>(*this)) {
        if (QListWidgetItem* item = list->item(index))
            item->setData(Qt::UserRole, value);
    } else if (auto* combo = LiveWidget<QComboBox>(*this)) {
        if (index >= 0 && index < combo->count())
            combo->setItemData(index, value);
    }
}

uintptr_t ListControl::GetItemData(int index) const {
    if (auto* list = LiveWidget<QListWidget>(*this)) {
        const QListWidgetItem* item = list->item(index);
        return item != nullptr ? item->data(Qt::UserRole).value<qulonglong>() : 0;
    }
    if (auto* combo = LiveWidget<QComboBox>(*this)) {
        return index >= 0 && index < combo->count() ? combo->itemData(index).value<qulonglong>()
                                                    : 0;
    }
    return 0;
}

int ListControl::GetCurSel() const {
    if (auto* list = LiveWidget<QListWidget>(*this)) {
        const QListWidgetItem* item = list->currentItem();
        // Qt tracks the current item apart from the selection, so an item can be current without
        // being selected; only one that is both counts.
        return item != nullptr && item->isSelected() ? list->currentRow() : -1;
    }
    if (auto* combo = LiveWidget<QComboBox>(*this))
        return combo->currentIndex();
    return -1;
}

int ListControl::SetCurSel(int index) {
    if (auto* list = LiveWidget<QListWidget>(*this)) {
        const QSignalBlocker quiet(list);
        // SetCurSel(5) on three items takes the other branch, which drops both the current row and
        // the selection, and the call answers -1.
        if (index >= 0 && index < list->count()) {
            list->setCurrentRow(index);
        } else {
            list->setCurrentRow(-1);
            list->clearSelection();
        }
    } else if (auto* combo = LiveWidget<QComboBox>(*this)) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
    return GetCurSel();
}

}  // namespace warblex::dialogs
