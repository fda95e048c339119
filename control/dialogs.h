#pragma once

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <span>

namespace warblex::control {

// The module's own dialog templates: the two about boxes (1 and 2) and the two empty general
// property pages (200 and 201), laid out in dialog units of the dialog font.
enum class DialogItemKind {
    Icon,           // the module's icon `resource`
    Text,           // left-aligned static text
    DefaultButton,  // the OK button
};

struct DialogItem {
    int32_t id;
    DialogItemKind kind;
    const char* text;
    uint32_t resource;
    int x;
    int y;
    int cx;
    int cy;
};

struct ModuleDialogTemplate {
    uint32_t id;
    const char* caption;  // none for a child page
    int cx;
    int cy;
    std::span<const DialogItem> items;
};

// The template of that number, or null.
const ModuleDialogTemplate* FindModuleDialog(uint32_t id);

// Lays out the template's items as children of `widget`, sized to the template; the OK
// button, when there is one, accepts `dialog`.
void BuildDialog(const ModuleDialogTemplate& dialogTemplate, QWidget& widget,
                 QDialog* dialog = nullptr);

// A modal dialog made from template `id`, with `parent` as its owner (none when null).
std::unique_ptr<QDialog> MakeModuleDialog(uint32_t id, QWidget* parent);

}  // namespace warblex::control
