/*
 * Keeps status text as a list of pieces and paints it in cyan on black. Each append rebuilds the
 * joined string from the list, and painting reads only that string, so the two must change
 * together.
 */
#include "pages/status_panel.h"

#include <QPainter>

#include "pages/dialog_template.h"

namespace warblex::pages {
namespace {

constexpr int kTextInset = 4;
constexpr QRgb kStatusTextColour = 0xFF00FFFF;  // cyan, RGB 0, 255, 255

}  // namespace

CwbStatusPanel::CwbStatusPanel(QWidget* parent) : QWidget(parent), font_(DialogFont()) {
    // The panel paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    AddStatusLine("Loading nidaq drivers...", true);
    AddStatusLine("Starting Directsound Driver...", true);
}

void CwbStatusPanel::AddStatusLine(const std::string& text, bool newLine) {
    QString line = QString::fromStdString(text);
    // Without the line end, the next piece continues the same visible line: "a" without and "b"
    // with give "ab" on screen but two entries in the list.
    if (newLine)
        line += QStringLiteral("\r\n");
    lines_.append(line);
    text_ = lines_.join(QString());
    // Paints before returning if the widget is visible, without waiting for the event loop.
    repaint();
}

void CwbStatusPanel::ClearStatusLines() {
    lines_.clear();
    text_.clear();
}

void CwbStatusPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect textArea = rect().adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset);
    painter.setFont(font_);
    painter.setPen(QColor::fromRgb(kStatusTextColour));
    // Lines end with "\r\n"; Qt breaks at the "\n" and would draw the "\r".
    QString shown = text_;
    shown.remove(QLatin1Char('\r'));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignTop, shown);
}

}  // namespace warblex::pages
