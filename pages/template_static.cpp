/*
 * Paints the fixed decorations of a dialog, with the kind given at construction choosing one
 * branch of the paint handler. The font goes to the widget itself, which supplies it both to the
 * text and to the height measurement of the group box. Text is kept for any kind, but only the
 * text branch draws it.
 */
#include "pages/template_static.h"

#include <QPainter>
#include <algorithm>

namespace warblex::pages {
namespace {

// Two one-pixel bevels: the outer pair of colours, then the inner pair, each top-left first.
void DrawSunkenEdge(QPainter& painter, QRect area) {
    // The second colour is drawn last, so it owns the bottom-left and top-right corner pixels.
    const auto bevel = [&painter](QRect r, QRgb topLeft, QRgb bottomRight) {
        painter.setPen(QColor::fromRgb(topLeft));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(QColor::fromRgb(bottomRight));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    bevel(area, kEdgeShadow, kEdgeHighlight);
    bevel(area.adjusted(1, 1, -1, -1), kEdgeDarkShadow, kEdgeLight);
}

}  // namespace

TemplateStatic::TemplateStatic(TemplateItemKind kind, const QFont& font, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    setFont(font);
}

void TemplateStatic::SetText(const QString& text) {
    text_ = text;
    update();
}

void TemplateStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    if (area.isEmpty())
        return;
    switch (kind_) {
        case TemplateItemKind::BlackFrame:
            painter.setPen(Qt::black);
            // A one-pixel outline covers one pixel more than the rectangle's width and height, so
            // both shrink by one to keep the right and bottom lines inside.
            painter.drawRect(area.adjusted(0, 0, -1, -1));
            break;
        case TemplateItemKind::BlackRectClientEdge:
            DrawSunkenEdge(painter, area);
            // The two bevels take two pixels on each side; the fill starts just inside them.
            painter.fillRect(area.adjusted(2, 2, -2, -2), Qt::black);
            break;
        case TemplateItemKind::TextCentredVertically:
            painter.fillRect(area, QColor::fromRgb(kDialogFace));
            painter.setPen(Qt::black);
            painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
            break;
        case TemplateItemKind::GroupBoxWithoutText: {
            // An etched frame whose top runs through the middle of the font's height.
            const int top = std::min(fontMetrics().height() / 2, area.height() - 2);
            // One pixel is held back for the highlight's offset. With a font height of 16 and an
            // area 40 high, the shadow covers rows 8 to 38 and the highlight rows 9 to 39.
            const QRect frame(area.left(), area.top() + top, area.width() - 1,
                              area.height() - top - 1);
            painter.setPen(QColor::fromRgb(kEdgeShadow));
            painter.drawRect(frame.adjusted(0, 0, -1, -1));
            painter.setPen(QColor::fromRgb(kEdgeHighlight));
            painter.drawRect(frame.adjusted(1, 1, 0, 0));
            break;
        }
    }
}

}  // namespace warblex::pages
