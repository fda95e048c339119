/*
 * Turns constant tables of dialog items into Qt widgets. A template is looked up by number, its
 * positions are converted from dialog units to pixels with the dialog font, and each item becomes
 * a child widget. MakeModuleDialog does all of this for a complete modal dialog, while a property
 * page calls FindModuleDialog and BuildDialog itself to fill a window of its own. The tables live
 * as long as the module, so pointers to them stay valid.
 */
#include "control/dialogs.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "control/resources.h"
#include "pages/dialog_template.h"

namespace warblex::control {
namespace {

constexpr int32_t kIdOk = 1;
constexpr int32_t kIdStatic = -1;

// The button spans 177 to 227 of the 234 units of width, which leaves a right margin of 7, the
// same as its top margin.
constexpr DialogItem kBirdAboutItems[] = {
    {kIdStatic, DialogItemKind::Icon, nullptr, resource_id::kAboutIcon, 10, 10, 20, 20},
    {kIdStatic, DialogItemKind::Text, "wbBird Control, Version 1.0", 0, 40, 10, 119, 8},
    {kIdOk, DialogItemKind::DefaultButton, "OK", 0, 177, 7, 50, 14},
};
constexpr DialogItem kEngineAboutItems[] = {
    {kIdStatic, DialogItemKind::Icon, nullptr, resource_id::kAboutIcon, 10, 10, 20, 20},
    {kIdStatic, DialogItemKind::Text, "wbBirdEngine Control, Version 1.0", 0, 40, 10, 130, 8},
    {kIdOk, DialogItemKind::DefaultButton, "OK", 0, 177, 7, 50, 14},
};
// The general pages hold no setting: the controls keep none of their own (a host sets a
// bird's values through the value methods), so each page only says so.
constexpr DialogItem kBirdPageItems[] = {
    {kIdStatic, DialogItemKind::Text, "The wbBird Control has no properties of its own.", 0, 26, 27,
     198, 8},
};
// The text's place is centred by its numbers: 20 + 210 + 20 gives the width of 250, and 27 + 8 +
// 27 the height of 62.
constexpr DialogItem kEnginePageItems[] = {
    {kIdStatic, DialogItemKind::Text, "The wbBirdEngine Control has no properties of its own.", 0,
     20, 27, 210, 8},
};

constexpr ModuleDialogTemplate kTemplates[] = {
    {resource_id::kBirdAboutBox, "About wbBird Control", 234, 55, kBirdAboutItems},
    {resource_id::kEngineAboutBox, "About wbBirdEngine Control", 234, 55, kEngineAboutItems},
    {resource_id::kBirdPageTemplate, nullptr, 250, 62, kBirdPageItems},
    {resource_id::kEnginePageTemplate, nullptr, 250, 62, kEnginePageItems},
};

// A missing or undecodable icon gives a null image; its label then shows nothing and has size
// zero.
QImage IconImage(uint32_t id) {
    const platform::BinaryResource* icon = WarblexResources().Icon(id);
    QImage image;
    if (icon != nullptr)
        image.loadFromData(icon->bytes.data(), static_cast<int>(icon->bytes.size()), "PNG");
    return image;
}

}  // namespace

const ModuleDialogTemplate* FindModuleDialog(uint32_t id) {
    for (const ModuleDialogTemplate& dialogTemplate : kTemplates) {
        if (dialogTemplate.id == id)
            return &dialogTemplate;
    }
    return nullptr;
}

void BuildDialog(const ModuleDialogTemplate& dialogTemplate, QWidget& widget, QDialog* dialog) {
    const QFont font = pages::DialogFont();
    const pages::DialogBaseUnits base = pages::BaseUnitsOf(font);
    widget.setFont(font);
    widget.setFixedSize(
        pages::DialogUnitsToPixels(0, 0, dialogTemplate.cx, dialogTemplate.cy, base).size());
    for (const DialogItem& item : dialogTemplate.items) {
        const QRect place = pages::DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, base);
        QWidget* child = nullptr;
        switch (item.kind) {
            case DialogItemKind::Icon: {
                auto* label = new QLabel(&widget);
                // An icon keeps its own size, as a static icon control does.
                const QImage icon = IconImage(item.resource);
                label->setPixmap(QPixmap::fromImage(icon));
                label->setGeometry(QRect(place.topLeft(), icon.size()));
                child = label;
                break;
            }
            case DialogItemKind::Text: {
                auto* label = new QLabel(QString::fromUtf8(item.text), &widget);
                // QLabel centres text vertically by default, while the template's place gives the
                // top left corner of the text.
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setGeometry(place);
                child = label;
                break;
            }
            case DialogItemKind::DefaultButton: {
                auto* button = new QPushButton(QString::fromUtf8(item.text), &widget);
                button->setDefault(true);
                button->setGeometry(place);
                // Without a dialog to accept, the button is laid out but left unconnected.
                if (dialog != nullptr)
                    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
                child = button;
                break;
            }
        }
        // The object name carries the template's item id, so the OK button can be found as "1";
        // icons and texts share "-1".
        child->setObjectName(QString::number(item.id));
    }
}

std::unique_ptr<QDialog> MakeModuleDialog(uint32_t id, QWidget* parent) {
    const ModuleDialogTemplate* dialogTemplate = FindModuleDialog(id);
    if (dialogTemplate == nullptr)
        return nullptr;
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setModal(true);
    dialog->setWindowTitle(QString::fromUtf8(dialogTemplate->caption));
    // The dialog is both the widget to fill and the one its OK button accepts.
    BuildDialog(*dialogTemplate, *dialog, dialog.get());
    return dialog;
}

}  // namespace warblex::control
