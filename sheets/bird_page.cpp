/*
 * Gives the configuration pages their guarded change handlers and the building blocks of their
 * templates. A page puts its controls together with the ...At functions and passes them through
 * PageTemplate to the BirdPage constructor. Handlers added with OnChange stay silent while a
 * Loading object lives, so filling a control does not write back to the bird.
 */
#include "sheets/bird_page.h"

#include <utility>

namespace warblex {

using dialogs::ControlKind;
using dialogs::ControlStyle;
using dialogs::ControlTemplate;
using dialogs::DialogRect;
using dialogs::kNoControlId;

BirdPage::BirdPage(dialogs::DialogTemplate pageTemplate, dialogs::DialogServices& services,
                   Bird& bird)
    : PropertyPage(std::move(pageTemplate), services), bird_(bird) {}

void BirdPage::OnChange(int id, dialogs::Notification code, std::function<void()> handler) {
    // The flag is tested when the notification arrives, not when the handler is registered. A
    // handler that refills other controls under its own Loading therefore does not set off their
    // handlers.
    OnCommand(id, code, [this, handler = std::move(handler)] {
        if (!IsLoading())
            handler();
    });
}

// Size and font are the same for every page built here; only the caption and the controls vary.
dialogs::DialogTemplate PageTemplate(std::string caption, std::vector<ControlTemplate> controls) {
    dialogs::DialogTemplate page;
    page.caption = std::move(caption);
    page.width = 300;
    page.height = 146;
    page.fontName = "MS Sans Serif";
    page.pointSize = 8;
    page.controls = std::move(controls);
    return page;
}

// Without an id of its own, the text cannot be told from other such controls by id; use
// SunkenLabelAt for a text that must be found again.
ControlTemplate TextAt(std::string caption, DialogRect rect) {
    return {kNoControlId, ControlKind::Static, std::move(caption), rect, ControlStyle::None};
}

ControlTemplate SunkenLabelAt(int id, std::string caption, DialogRect rect) {
    return {id, ControlKind::Static, std::move(caption), rect,
            ControlStyle::Sunken | ControlStyle::CenterVertically};
}

ControlTemplate GroupBoxAt(std::string caption, DialogRect rect) {
    return {kNoControlId, ControlKind::GroupBox, std::move(caption), rect, ControlStyle::None};
}

// The caption is empty because the page fills in the content at run time.
ControlTemplate EditAt(int id, DialogRect rect) {
    return {id, ControlKind::Edit, "", rect, ControlStyle::Border | ControlStyle::AutoHScroll};
}

// The ticks are automatic in both cases; `ticksAbove` only adds the style that moves them.
ControlTemplate TrackbarAt(int id, DialogRect rect, bool ticksAbove) {
    return {id, ControlKind::Trackbar, "", rect,
            ControlStyle::AutoTicks | (ticksAbove ? ControlStyle::TicksTop : ControlStyle::None)};
}

ControlTemplate ListBoxAt(int id, DialogRect rect) {
    return {id, ControlKind::ListBox, "", rect, ControlStyle::Notify};
}

ControlTemplate DropDownListAt(int id, DialogRect rect, bool disabled) {
    return {id, ControlKind::DropDownList, "", rect,
            disabled ? ControlStyle::Disabled : ControlStyle::None};
}

ControlTemplate CheckBoxAt(int id, std::string caption, DialogRect rect) {
    return {id, ControlKind::CheckBox, std::move(caption), rect, ControlStyle::None};
}

// Only the first button of a set should pass `startsGroup`; the ones after it belong to the same
// group until another button starts a new one.
ControlTemplate RadioButtonAt(int id, std::string caption, DialogRect rect, bool startsGroup) {
    return {id, ControlKind::RadioButton, std::move(caption), rect,
            startsGroup ? ControlStyle::Group : ControlStyle::None};
}

ControlTemplate PushButtonAt(int id, std::string caption, DialogRect rect, bool disabled) {
    return {id, ControlKind::PushButton, std::move(caption), rect,
            disabled ? ControlStyle::Disabled : ControlStyle::None};
}

}  // namespace warblex
