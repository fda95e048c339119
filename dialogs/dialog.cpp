/*
 * Builds a Qt window from a dialog template and passes what the user does in it to bound control
 * objects and registered handlers. Create makes a widget for each control template and connects
 * its signals; these, together with an event filter for typed characters and trackbar keys, end in
 * Notify, NotifyScroll or OfferChar. Controls can be bound only while the window exists, since
 * Bind looks the widget up by id. DestroyWindow releases the bound objects and deletes the
 * widgets, while handlers stay registered for a later window. Qt may also delete the window
 * through its parent, so lookups check that the root is still there.
 */
#include "dialogs/dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "dialogs/qt_text.h"

namespace warblex::dialogs {

namespace {

// The property that carries a control's id on its widget.
constexpr const char* kIdProperty = "warblexControlId";
// The property that is true while a mouse button is down over a list box's items.
constexpr const char* kPressedProperty = "warblexMousePressed";

// The font the templates name is not on a Linux desktop; this one, which the project installs,
// stands in for it everywhere, so that every machine lays the dialogs out alike.
constexpr const char* kStandInFamily = "DejaVu Sans";

// The substitution is process-wide, so the static initialiser registers it just once, before the
// first font is made. The size is set in pixels, which keeps the screen's resolution from changing
// the layout.
QFont TemplateFont(const DialogTemplate& dialogTemplate) {
    static const bool substituted = [] {
        QFont::insertSubstitution("MS Sans Serif", kStandInFamily);
        return true;
    }();
    (void)substituted;
    QFont font(QString::fromStdString(dialogTemplate.fontName));
    font.setPixelSize(FontPixelHeight(dialogTemplate.pointSize));
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

// Measures the 52 letters in one string, together with the font's height. The results are the base
// units by which template coordinates are turned into pixels.
BaseUnits UnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    return BaseUnitsOf(
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
        metrics.height());
}

// TicksTop matters only together with AutoTicks. For a vertical slider Qt reads "above" as left
// and "below" as right.
QSlider::TickPosition TicksOf(uint32_t style) {
    if ((style & ControlStyle::AutoTicks) == 0)
        return QSlider::NoTicks;
    return (style & ControlStyle::TicksTop) != 0 ? QSlider::TicksAbove : QSlider::TicksBelow;
}

// The character a key press types, as the edit would receive it: Ctrl with a letter is that
// letter's control code (Ctrl+V is 22), whatever text the platform attached; 0 when the key
// types nothing.
char32_t TypedCharacter(const QKeyEvent& event, const QString& text) {
    if ((event.modifiers() & Qt::ControlModifier) != 0 && event.key() >= Qt::Key_A &&
        event.key() <= Qt::Key_Z) {
        // Qt's letter keys are numbered consecutively and do not depend on Shift, so Ctrl+A gives
        // 1, and both Ctrl+V and Ctrl+Shift+V give 22.
        return static_cast<char32_t>(event.key() - Qt::Key_A + 1);
    }
    if (text.isEmpty())
        return 0;
    // Converting to UCS-4 joins surrogate pairs, so a character outside the basic plane arrives as
    // one code. If a key produces several characters, only the first is offered.
    const QList<uint> codes = text.toUcs4();
    return codes.isEmpty() ? 0 : static_cast<char32_t>(codes.front());
}

}  // namespace

// The Qt side of a dialog: its widgets, its radio button groups and the filter through which
// typed characters and trackbar keys pass.
struct Dialog::Widgets {
    // Offers typed characters to the bound edit, and gives trackbars the keys and the wheel of
    // a trackbar: the arrows, Page Up and Page Down, Home and End step as their codes say.
    class InputFilter : public QObject {
      public:
        explicit InputFilter(Dialog& dialog) : dialog_(dialog) {}

      protected:
        // Returning true stops the event before the widget sees it. Mouse events of list boxes are
        // only noted and go on; trackbar keys and wheel turns are replaced; a key press in an edit
        // is stopped only when the bound control refuses its character.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress ||
                event->type() == QEvent::MouseButtonRelease) {
                // The mouse over a list box's items.
                if (auto* list = qobject_cast<QListWidget*>(watched->parent())) {
                    // The filter sits on the list's viewport, so the list is the parent of the
                    // watched object. A press sets the flag before the list moves its selection,
                    // which silences itemSelectionChanged; the release clears it before the list
                    // emits clicked, so a click is told once and not twice.
                    list->setProperty(kPressedProperty, event->type() == QEvent::MouseButtonPress);
                    return false;
                }
            }
            // Only controls that have an id carry the property; events of the others pass through
            // untouched.
            const QVariant id = watched->property(kIdProperty);
            if (!id.isValid())
                return false;
            if (auto* slider = qobject_cast<QSlider*>(watched))
                return FilterTrackbar(*slider, id.toInt(), *event);
            if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
                const auto& key = static_cast<const QKeyEvent&>(*event);
                const char32_t typed = TypedCharacter(key, key.text());
                // Keys that type nothing, such as the arrows, give 0 and reach the edit without
                // being offered. With no control bound, OfferChar answers true and the character
                // goes through.
                return typed != 0 && !dialog_.OfferChar(id.toInt(), typed);
            }
            return false;
        }

      private:
        bool FilterTrackbar(QSlider& slider, int id, QEvent& event) {
            if (event.type() == QEvent::Wheel) {
                const auto& wheel = static_cast<const QWheelEvent&>(event);
                // triggerAction moves the slider's position and emits actionTriggered, so a wheel
                // turn is told as LineUp or LineDown by the same connection that serves the keys.
                // A positive delta, the wheel turned away from the user, steps towards the
                // minimum.
                slider.triggerAction(wheel.angleDelta().y() > 0
                                         ? QAbstractSlider::SliderSingleStepSub
                                         : QAbstractSlider::SliderSingleStepAdd);
                return true;
            }
            if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)
                return false;
            const auto& key = static_cast<const QKeyEvent&>(event);
            QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
            switch (key.key()) {
                // Left and Up both step towards the minimum. Qt's own handling lets Up raise the
                // value, which is why these keys must not reach the slider.
                case Qt::Key_Left:
                case Qt::Key_Up:
                    action = QAbstractSlider::SliderSingleStepSub;
                    break;
                case Qt::Key_Right:
                case Qt::Key_Down:
                    action = QAbstractSlider::SliderSingleStepAdd;
                    break;
                case Qt::Key_PageUp:
                    action = QAbstractSlider::SliderPageStepSub;
                    break;
                case Qt::Key_PageDown:
                    action = QAbstractSlider::SliderPageStepAdd;
                    break;
                case Qt::Key_Home:
                    action = QAbstractSlider::SliderToMinimum;
                    break;
                case Qt::Key_End:
                    action = QAbstractSlider::SliderToMaximum;
                    break;
                // Other keys, Tab among them, keep their usual meaning.
                default:
                    return false;
            }
            // A held key sends repeated presses, each of them a step, and on some platforms
            // releases marked as repeats between them. Those are skipped, so that a key held for
            // five steps gives five line codes and a single EndTrack when it is let go.
            if (event.type() == QEvent::KeyPress)
                slider.triggerAction(action);
            else if (!key.isAutoRepeat())
                dialog_.NotifyScroll(id, ScrollCode::EndTrack, slider.sliderPosition());
            return true;
        }

        Dialog& dialog_;
    };

    // Turns null by itself when Qt deletes the window. The plain pointers in items do not, so they
    // may be followed only after root has been found non-null.
    QPointer<QWidget> root;
    std::map<int, QWidget*> items;
    InputFilter* filter = nullptr;  // a child of root
};

Dialog::Dialog(DialogTemplate dialogTemplate, DialogServices& services)
    : template_(std::move(dialogTemplate)), services_(services) {}

Dialog::~Dialog() {
    // Controls can outlive the dialog; this clears their pointers to it. Controls that are members
    // of a derived dialog are destroyed earlier and have unbound themselves by now.
    DestroyWindow();
}

BaseUnits Dialog::Units() const {
    return UnitsOf(TemplateFont(template_));
}

void Dialog::ApplyFont(QWidget* widget) const {
    if (widget != nullptr)
        widget->setFont(TemplateFont(template_));
}

int Dialog::PixelWidth() const {
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height: with base units of 6 by 16, a template of 200 by 100 becomes 300 by 200 pixels.
    return MulDiv(template_.width, Units().cx, 4);
}

int Dialog::PixelHeight() const {
    return MulDiv(template_.height, Units().cy, 8);
}

bool Dialog::Create(QWidget* parent) {
    // Only a living window makes Create refuse. If Qt has deleted the root in the meantime, a new
    // set of widgets is built.
    if (window_ && window_->root)
        return false;
    window_ = std::make_unique<Widgets>();
    const QFont font = TemplateFont(template_);
    const BaseUnits units = UnitsOf(font);
    auto* root = new QWidget(parent);
    // The child widgets inherit this font, so texts are drawn in the font from which the units
    // were measured.
    root->setFont(font);
    root->setWindowTitle(QtText(template_.caption));
    root->setFixedSize(PixelWidth(), PixelHeight());
    window_->root = root;
    window_->filter = new Widgets::InputFilter(*this);
    // As a child of root the filter is deleted together with the widgets it watches.
    window_->filter->setParent(root);

    QButtonGroup* radioGroup = nullptr;
    for (const ControlTemplate& control : template_.controls) {
        const DialogRect rect = ToPixels(control.rect, units);
        const QString caption = QtText(control.caption);
        const int id = control.id;
        QWidget* widget = nullptr;
        // Radio buttons belong together only while they follow one another in the template; a
        // control of any other kind ends the run.
        if (control.kind != ControlKind::RadioButton)
            radioGroup = nullptr;
        switch (control.kind) {
            case ControlKind::Static: {
                auto* label = new QLabel(caption, root);
                // Left to itself QLabel guesses the format and would render a caption that looks
                // like markup as rich text.
                label->setTextFormat(Qt::PlainText);
                const bool centred = (control.style & ControlStyle::CenterVertically) != 0;
                label->setAlignment(Qt::AlignLeft | (centred ? Qt::AlignVCenter : Qt::AlignTop));
                if ((control.style & ControlStyle::Sunken) != 0)
                    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                widget = label;
                break;
            }
            case ControlKind::GroupBox:
                widget = new QGroupBox(caption, root);
                break;
            case ControlKind::Edit: {
                auto* edit = new QLineEdit(root);
                edit->setFrame((control.style & ControlStyle::Border) != 0);
                edit->installEventFilter(window_->filter);
                // textChanged comes for typed text and for setText alike, so SetDlgItemText relies
                // on this connection when the text really changes. With root as the context
                // object, the connection ends when the window does.
                QObject::connect(edit, &QLineEdit::textChanged, root, [this, id] {
                    Notify(id, Notification::EditUpdate);
                    Notify(id, Notification::EditChange);
                });
                widget = edit;
                break;
            }
            case ControlKind::Trackbar: {
                const bool vertical = (control.style & ControlStyle::Vertical) != 0;
                auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, root);
                // A vertical trackbar has its minimum at the top.
                slider->setInvertedAppearance(vertical);
                slider->setTickPosition(TicksOf(control.style));
                // Keys reach the filter only while the slider has the focus, so both Tab and a
                // click must be able to give it.
                slider->setFocusPolicy(Qt::StrongFocus);
                slider->installEventFilter(window_->filter);
                // Qt emits actionTriggered after moving the slider's position but before updating
                // its value. The position is therefore the one to pass on, and setValue, which
                // does not emit this signal, stays silent.
                QObject::connect(slider, &QAbstractSlider::actionTriggered, root,
                                 [this, id, slider](int action) {
                                     // -1 stands for nothing to tell, because 0 is already the
                                     // code LineUp.
                                     int code = -1;
                                     switch (action) {
                                         case QAbstractSlider::SliderSingleStepSub:
                                             code = ScrollCode::LineUp;
                                             break;
                                         case QAbstractSlider::SliderSingleStepAdd:
                                             code = ScrollCode::LineDown;
                                             break;
                                         case QAbstractSlider::SliderPageStepSub:
                                             code = ScrollCode::PageUp;
                                             break;
                                         case QAbstractSlider::SliderPageStepAdd:
                                             code = ScrollCode::PageDown;
                                             break;
                                         case QAbstractSlider::SliderToMinimum:
                                             code = ScrollCode::Top;
                                             break;
                                         case QAbstractSlider::SliderToMaximum:
                                             code = ScrollCode::Bottom;
                                             break;
                                         case QAbstractSlider::SliderMove:
                                             // A press on the thumb moves nothing yet.
                                             if (slider->sliderPosition() != slider->value())
                                                 code = ScrollCode::ThumbTrack;
                                             break;
                                         default:
                                             break;
                                     }
                                     if (code >= 0)
                                         NotifyScroll(id, code, slider->sliderPosition());
                                 });
                QObject::connect(
                    slider, &QAbstractSlider::sliderReleased, root, [this, id, slider] {
                        // A drag ends with two codes in this order: first where the thumb was
                        // left, then the end of tracking. Keys send only the second, on their
                        // release.
                        NotifyScroll(id, ScrollCode::ThumbPosition, slider->sliderPosition());
                        NotifyScroll(id, ScrollCode::EndTrack, slider->sliderPosition());
                    });
                widget = slider;
                break;
            }
            case ControlKind::ListBox: {
                auto* list = new QListWidget(root);
                list->setSelectionMode(QAbstractItemView::SingleSelection);
                // Without the Notify style nothing is connected, and neither the bound control nor
                // a handler hears of selection changes.
                if ((control.style & ControlStyle::Notify) != 0) {
                    // A click tells when the button is released, whether the selection
                    // moved or not; the keyboard tells when the selection has moved.
                    list->viewport()->installEventFilter(window_->filter);
                    QObject::connect(list, &QListWidget::itemSelectionChanged, root,
                                     [this, id, list] {
                                         if (!list->property(kPressedProperty).toBool())
                                             Notify(id, Notification::SelectionChange);
                                     });
                    QObject::connect(list, &QAbstractItemView::clicked, root,
                                     [this, id] { Notify(id, Notification::SelectionChange); });
                }
                widget = list;
                break;
            }
            case ControlKind::DropDownList: {
                auto* combo = new QComboBox(root);
                // Qt emits this for changes made by code as well, which is why ListControl blocks
                // the widget's signals around its own. Choosing the item that is already current
                // emits nothing.
                QObject::connect(combo, &QComboBox::currentIndexChanged, root,
                                 [this, id] { Notify(id, Notification::SelectionChange); });
                // The template's height is that of the dropped list; the closed box is as high
                // as its font makes it.
                const int closedHeight = combo->sizeHint().height();
                // With a template height of 100, a closed box of 22 and a font height of 14 this
                // gives 78 / 14 = 5 items. A template height no larger than the closed box still
                // shows one.
                combo->setMaxVisibleItems(
                    std::max(1, (rect.height - closedHeight) / QFontMetrics(font).height()));
                widget = combo;
                break;
            }
            case ControlKind::CheckBox:
                widget = new QCheckBox(caption, root);
                break;
            case ControlKind::RadioButton: {
                auto* radio = new QRadioButton(caption, root);
                // All radio buttons share root as their parent, and Qt's automatic exclusivity
                // works per parent, so exclusion is left to the button groups alone.
                radio->setAutoExclusive(false);
                // For four adjacent buttons of which the first and third have the Group style,
                // this makes two groups of two, each with its own checked button.
                if (radioGroup == nullptr || (control.style & ControlStyle::Group) != 0) {
                    radioGroup = new QButtonGroup(root);
                    radioGroup->setExclusive(true);
                }
                radioGroup->addButton(radio);
                widget = radio;
                break;
            }
            case ControlKind::PushButton: {
                auto* button = new QPushButton(caption, root);
                button->setAutoDefault(false);
                widget = button;
                break;
            }
        }
        // Push buttons, check boxes and radio buttons all pass through here. clicked is not
        // emitted by setChecked, so CheckRadioButton and CheckDlgButton send no notification.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QObject::connect(button, &QAbstractButton::clicked, root,
                             [this, id] { Notify(id, Notification::Clicked); });
        }
        if (control.kind == ControlKind::DropDownList) {
            widget->setGeometry(rect.x, rect.y, rect.width, widget->sizeHint().height());
        } else {
            widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
        }
        widget->setEnabled((control.style & ControlStyle::Disabled) == 0);
        if (id != kNoControlId) {
            widget->setProperty(kIdProperty, id);
            // emplace keeps the first widget when an id occurs twice, so lookups by that id never
            // reach the later one.
            window_->items.emplace(id, widget);
        }
    }
    // Comes last, when the controls can be looked up and bound. The connections are live by then,
    // so setting an edit's text from here already notifies.
    OnInitDialog();
    return true;
}

void Dialog::DestroyWindow() {
    // The controls are released before the widgets are deleted, so none keeps a pointer to a dead
    // widget, and their destructors will not call Unbind later.
    for (auto& [id, control] : bound_) {
        control->dialog_ = nullptr;
        control->widget_ = nullptr;
    }
    bound_.clear();
    if (window_) {
        // The pointer is null if Qt has already deleted the window, and deleting null does
        // nothing. Otherwise the child widgets and the filter go with the root.
        delete window_->root.data();
        window_.reset();
    }
}

QWidget* Dialog::Window() const {
    return window_ ? window_->root.data() : nullptr;
}

QWidget* Dialog::Item(int id) const {
    if (!window_ || !window_->root)
        return nullptr;
    auto found = window_->items.find(id);
    return found != window_->items.end() ? found->second : nullptr;
}

Control* Dialog::BoundControl(int id) const {
    auto found = bound_.find(id);
    return found != bound_.end() ? found->second : nullptr;
}

void Dialog::CheckRadioButton(int first, int last, int checked) {
    if (!window_ || !window_->root)
        return;
    // With 10, 12 and 11 as arguments, buttons 10 and 12 are unchecked and 11 is checked. A
    // checked id outside the range leaves the whole range unchecked. Ids in the range that are not
    // buttons are skipped.
    for (auto& [id, widget] : window_->items) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button == nullptr || id < first || id > last)
            continue;
        // An exclusive group refuses to uncheck its checked button; it is lifted for the call.
        QButtonGroup* group = button->group();
        const bool exclusive = group != nullptr && group->exclusive();
        if (exclusive)
            group->setExclusive(false);
        button->setChecked(id == checked);
        if (exclusive)
            group->setExclusive(true);
    }
}

bool Dialog::IsDlgButtonChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(Item(id));
    return button != nullptr && button->isChecked();
}

void Dialog::CheckDlgButton(int id, bool checked) {
    // The group stays exclusive here, unlike in CheckRadioButton: checking a radio button unchecks
    // the others of its group, and Qt ignores a request to uncheck the one that is checked.
    if (auto* button = qobject_cast<QAbstractButton*>(Item(id)))
        button->setChecked(checked);
}

void Dialog::SetDlgItemText(int id, const std::string& text) {
    QWidget* widget = Item(id);
    const QString qtText = QtText(text);
    // Qt emits no textChanged for an unchanged text, so that case notifies by hand and the other
    // through the connection made in Create; either way one pair is sent. A handler that sets the
    // text of its own edit comes back here even with the same text, so it needs its own way to
    // stop.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // An edit tells of a text set, also when it stays the same.
        if (edit->text() == qtText) {
            Notify(id, Notification::EditUpdate);
            Notify(id, Notification::EditChange);
        } else {
            edit->setText(qtText);
        }
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(qtText);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(qtText);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(qtText);
    }
}

std::string Dialog::GetDlgItemText(int id) const {
    QWidget* widget = Item(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return StdText(edit->text());
    if (auto* label = qobject_cast<QLabel*>(widget))
        return StdText(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return StdText(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return StdText(group->title());
    // Reached for an id that is not in the window and for kinds without a caption, such as
    // trackbars and both kinds of list.
    return {};
}

void Dialog::OnCommand(int id, Notification code, Handler handler) {
    // There is one handler for each pair of id and code; a later one replaces it, and an empty one
    // switches it off, since Notify tests before calling.
    handlers_[{id, code}] = std::move(handler);
}

void Dialog::Notify(int id, Notification code) {
    if (Control* control = BoundControl(id))
        control->OnReflectedNotification(code);
    auto found = handlers_.find({id, code});
    if (found != handlers_.end() && found->second)
        found->second();
}

void Dialog::NotifyScroll(int id, int code, int position) {
    // Scroll codes go to the bound control alone; for a trackbar with no control bound they are
    // dropped.
    if (Control* control = BoundControl(id))
        control->OnReflectedScroll(code, position);
}

bool Dialog::OfferChar(int id, char32_t ch) {
    Control* control = BoundControl(id);
    return control == nullptr || control->OnChar(ch);
}

bool Dialog::Bind(int id, Control& control) {
    QWidget* widget = Item(id);
    // An id takes one control and a control one id. A refused call changes nothing, so the earlier
    // binding stays as it was.
    if (widget == nullptr || BoundControl(id) != nullptr || control.dialog_ != nullptr)
        return false;
    control.dialog_ = this;
    control.id_ = id;
    control.widget_ = widget;
    // The map does not own the control; the entry lasts until the control's destructor or
    // DestroyWindow removes it.
    bound_.emplace(id, &control);
    return true;
}

void Dialog::Unbind(int id) {
    // The control's own fields are left alone because its destructor is the caller.
    bound_.erase(id);
}

}  // namespace warblex::dialogs
