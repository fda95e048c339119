#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "dialogs/controls.h"
#include "dialogs/dialog_template.h"

class QWidget;

namespace warblex::dialogs {

class DialogServices;

// A dialog built from its template: every control of the template becomes a Qt widget at the
// template's position, converted from dialog units with the base units of the template's font.
// A page derives from it, binds its control objects in OnInitDialog and registers its handlers
// with OnCommand, in the vocabulary of the dialog's resource: control ids and notifications.
//
// Qt's signals become notifications: an edit's textChanged is EditUpdate then EditChange, a
// button's clicked is Clicked, a click on a list box's item, the keyboard moving its selection
// or a user's change of a drop-down list's current index is SelectionChange, and a slider's
// actions are the trackbar's scroll codes (reflected to its bound control only). Each goes
// first to the control object bound to the id, then to the dialog's handler for (id,
// notification).
//
// GUI thread only.
class Dialog {
  public:
    Dialog(DialogTemplate dialogTemplate, DialogServices& services);
    // Destroys the window first.
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Builds the window and its controls as a child of `parent` (a window of its own when null),
    // then runs OnInitDialog. False when the window exists already.
    bool Create(QWidget* parent);
    // Deletes the window and its controls; bound control objects stay, unbound.
    void DestroyWindow();

    // Null before Create and after DestroyWindow.
    QWidget* Window() const;
    // The control with this id, null when the template has none (or there is no window).
    QWidget* Item(int id) const;
    // The control object bound to the id, null when none.
    Control* BoundControl(int id) const;

    const DialogTemplate& Template() const { return template_; }
    DialogServices& Services() const { return services_; }
    // The base units of the template's font.
    BaseUnits Units() const;
    // Gives `widget` the template's font (a sheet takes its pages' font this way).
    void ApplyFont(QWidget* widget) const;
    // The dialog's size in pixels.
    int PixelWidth() const;
    int PixelHeight() const;

    // Checks `checked` and unchecks every other button whose id lies in first..last; with
    // `checked` outside that range every one of them is unchecked.
    void CheckRadioButton(int first, int last, int checked);
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked);
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;

  protected:
    // Called once the controls exist. The default does nothing.
    virtual bool OnInitDialog() { return true; }

    using Handler = std::function<void()>;
    // The handler of notification `code` of control `id`; replaces an earlier one.
    void OnCommand(int id, Notification code, Handler handler);

  private:
    friend class Control;
    struct Widgets;

    void Notify(int id, Notification code);
    void NotifyScroll(int id, int code, int position);
    bool OfferChar(int id, char32_t ch);
    bool Bind(int id, Control& control);
    void Unbind(int id);

    DialogTemplate template_;
    DialogServices& services_;
    std::map<std::pair<int, Notification>, Handler> handlers_;
    std::map<int, Control*> bound_;
    std::unique_ptr<Widgets> window_;
};

}  // namespace warblex::dialogs
