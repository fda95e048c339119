#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace warblex::dialogs {

class Dialog;

// What a control tells its dialog.
enum class Notification {
    Clicked,     // a button was clicked (check boxes and radio buttons have changed already)
    EditUpdate,  // an edit's text has changed; sent before EditChange
    EditChange,  // an edit's text has changed
    // The user chose an item: a click on a list box's item (also the one already selected), the
    // keyboard moving its selection, or a drop-down list's new item. Never for SetCurSel.
    SelectionChange,
};

// The codes of a trackbar's scroll notification.
struct ScrollCode {
    enum : int {
        LineUp = 0,         // arrow key towards the minimum
        LineDown = 1,       // arrow key towards the maximum
        PageUp = 2,         // Page Up, or a click on the channel before the thumb
        PageDown = 3,       // Page Down, or a click on the channel after the thumb
        ThumbPosition = 4,  // the thumb was released after a drag
        ThumbTrack = 5,     // the thumb is being dragged
        Top = 6,            // Home: to the minimum
        Bottom = 7,         // End: to the maximum
        EndTrack = 8,       // the user let go (mouse released after a drag)
    };
};

// A C++ object bound to one control of a dialog, like a subclassed window: once bound, the
// control's notifications are reflected to it (before the dialog's own handlers run) and, for
// an edit, every typed character is offered to OnChar first. The dialog owns the control's
// window; the object only refers to it, and every operation does nothing (or answers the empty
// value) while it is not bound or after the dialog's window has gone.
//
// GUI thread only.
class Control {
  public:
    Control() = default;
    // Unbinds.
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Binds to the control `id` of `dialog`, whose window must exist. False when it has no such
    // control, the control is bound already, or this object is bound to another.
    bool SubclassDlgItem(int id, Dialog& dialog);

    int Id() const { return id_; }
    Dialog* Parent() const { return dialog_; }
    // The Qt widget behind the control; null while not bound.
    QWidget* Widget() const { return widget_; }

    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    // The caption or, for an edit, the text. Setting an edit's text always notifies
    // EditUpdate and EditChange, even when the text stays the same.
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // At most `maxChars` characters of the text.
    std::string GetWindowText(int maxChars) const;
    // Repaints the control.
    void Invalidate();

  protected:
    // The control's own notifications, before the dialog's handlers see them.
    virtual void OnReflectedNotification(Notification) {}
    // A trackbar's scroll notification: its code and the position it carries (the thumb's).
    virtual void OnReflectedScroll(int /*code*/, int /*position*/) {}
    // A character typed into an edit (control characters included: backspace 8, Ctrl+V 22, ...).
    // False swallows it.
    virtual bool OnChar(char32_t) { return true; }

  private:
    friend class Dialog;
    Dialog* dialog_ = nullptr;
    int id_ = 0;
    QWidget* widget_ = nullptr;
};

// A one-line edit.
class Edit : public Control {};

// A text or sunken label.
class Static : public Control {};

// A push button, check box or radio button.
class Button : public Control {
  public:
    bool GetCheck() const;
    void SetCheck(bool checked);
};

// A trackbar.
class Trackbar : public Control {
  public:
    // Sets the range; the position is kept within it. No notification.
    void SetRange(int min, int max, bool redraw = false);
    int GetRangeMin() const;
    int GetRangeMax() const;
    // Moves the thumb and redraws. No notification.
    void SetPos(int position);
    int GetPos() const;
    // The distance between ticks (with ControlStyle::AutoTicks).
    void SetTicFreq(int frequency);
    int GetTicFreq() const;
    bool IsVertical() const;
};

// The operations that list boxes and drop-down lists share. Item data is an integer the dialog
// keeps with each item.
class ListControl : public Control {
  public:
    // Appends an item; its index, or -1 when not bound.
    int AddString(const std::string& text);
    void ResetContent();
    int GetCount() const;
    std::string GetText(int index) const;
    void SetItemData(int index, uintptr_t data);
    uintptr_t GetItemData(int index) const;
    // The selected item, -1 when none.
    int GetCurSel() const;
    // Selects `index` (none for -1 or an index beyond the items); answers the selection. No
    // notification.
    int SetCurSel(int index);
};

class ListBox : public ListControl {};
class ComboBox : public ListControl {};

}  // namespace warblex::dialogs
