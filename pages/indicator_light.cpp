/*
 * Paints a small light from one cell of a shared image strip and can flash it for a set time.
 * SetCell stores which cell to use and repaints; Flash switches to the lit column and a timer
 * event switches back. Painting centres the cell and leaves out its background colour.
 */
#include "pages/indicator_light.h"

#include <QPaintEvent>
#include <QPainter>
#include <QString>
#include <QTimerEvent>

#include "pages/light_strip.h"

// The resources of a static library are registered by an initialiser that the linker keeps
// only when something refers to it.
static void RegisterPagesResources() {
    // The macro declares an external function, so it has to be used outside any namespace.
    Q_INIT_RESOURCE(pages);
}

namespace warblex::pages {

CwbIndicatorLight::CwbIndicatorLight(QWidget* parent) : QWidget(parent) {}

void CwbIndicatorLight::SetCell(int rowOffset, int column, int extraOffset) {
    rowOffset_ = rowOffset;
    column_ = column;
    extraOffset_ = extraOffset;
    repaint();  // at once, not at the next paint
}

void CwbIndicatorLight::Flash(int milliseconds) {
    // A flash during a flash starts the time over: with 1000 ms, a second call at 600 keeps the
    // light lit until 1600.
    if (flashing_)
        flashTimer_.stop();
    flashing_ = true;
    SetCell(rowOffset_, kLitColumn, extraOffset_);
    flashTimer_.start(milliseconds, Qt::PreciseTimer, this);
}

void CwbIndicatorLight::timerEvent(QTimerEvent* event) {
    if (event->timerId() != flashTimer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    SetCell(rowOffset_, kDimmedColumn, extraOffset_);
    flashTimer_.stop();
    flashing_ = false;
}

void CwbIndicatorLight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Columns count whole cells, while the two row offsets are already in pixels.
    DrawTransparentCell(painter, LightCellOrigin(size()), LightStrip(),
                        QPoint(column_ * kStripCell, rowOffset_ + extraOffset_));
}

const QImage& LightStrip() {
    static const QImage strip = [] {
        RegisterPagesResources();
        return QImage(QString::fromLatin1(kLightStripResource))
            .convertToFormat(QImage::Format_RGB32);
    }();
    return strip;
}

QPoint LightCellOrigin(QSize client) {
    // If either side is smaller than the cell, both coordinates become 0 rather than going
    // negative.
    if (client.width() <= kStripCell - 1 || client.height() <= kStripCell - 1)
        return QPoint(0, 0);
    return QPoint((client.width() - kStripCell) / 2, (client.height() - kStripCell) / 2);
}

void DrawTransparentCell(QPainter& painter, QPoint at, const QImage& strip, QPoint cell) {
    const QRect source(cell, QSize(kStripCell, kStripCell));
    const QRect target(at, source.size());
    // The mask: white (all bits set) where the cell is magenta, black where it is a light.
    QImage mask(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < kStripCell; ++y) {
        for (int x = 0; x < kStripCell; ++x) {
            const QPoint point = cell + QPoint(x, y);
            const bool background = !strip.valid(point) || strip.pixel(point) == kStripTransparent;
            mask.setPixel(x, y, background ? 0xFFFFFFFF : 0xFF000000);
        }
    }
    const QPainter::CompositionMode before = painter.compositionMode();
    // Take bits 1100 on the surface and 1010 in the strip: the first XOR gives 0110. Where the
    // mask is white, AND keeps that and the second XOR restores 1100; where it is black, AND gives
    // 0000 and XOR yields the strip's 1010.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(target, strip, source);
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(target, mask);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(target, strip, source);
    painter.setCompositionMode(before);
}

}  // namespace warblex::pages
