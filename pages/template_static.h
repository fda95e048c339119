#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include "pages/dialog_template.h"

namespace warblex::pages {

// The colours the panel's controls are drawn in: the classic three-dimensional look, fixed so
// that a panel looks the same on every platform and in the offscreen one.
inline constexpr QRgb kDialogFace = 0xFFF0F0F0;
inline constexpr QRgb kEdgeShadow = 0xFFA0A0A0;
inline constexpr QRgb kEdgeDarkShadow = 0xFF696969;
inline constexpr QRgb kEdgeLight = 0xFFE3E3E3;
inline constexpr QRgb kEdgeHighlight = 0xFFFFFFFF;

// A static control or group box of a dialog template, drawn as its kind says: a black frame,
// a black rectangle in a sunken client edge, a line of text centred vertically, or the etched
// frame of a group box without text. Only a text control draws its background; the others
// leave what lies under them. GUI thread only.
class TemplateStatic : public QWidget {
  public:
    TemplateStatic(TemplateItemKind kind, const QFont& font, QWidget* parent);

    void SetText(const QString& text);
    const QString& Text() const { return text_; }
    TemplateItemKind Kind() const { return kind_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TemplateItemKind kind_;
    QString text_;
};

}  // namespace warblex::pages
