#include "pages/visualization_window.h"

#include <chrono>

#include <QPainter>
#include <QResizeEvent>

#include "display/visualization_view_base.h"

namespace warblex::pages {

VisualizationWindow::VisualizationWindow(display::VisualizationViewBase& view, QWidget* parent)
    : QWidget(parent), view_(view) {
    // The view paints every pixel: its picture, or black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The picture reaches the screen at most once a poll; drawing it more often than that
    // (audio faster than real time) would only cost the audio thread.
    view_.SetMinimumDrawInterval(std::chrono::milliseconds(kRepaintPollMs));
    repaintPoll_.setInterval(kRepaintPollMs);
    QObject::connect(&repaintPoll_, &QTimer::timeout, this, [this] {
        if (view_.TakeRepaintRequest())
            update();
    });
}

VisualizationWindow::~VisualizationWindow() {
    repaintPoll_.stop();
    view_.OnDestroy();
}

void VisualizationWindow::Place(const QRect& area) {
    setGeometry(area);
    TellSize(area.size());
    repaint();
}

void VisualizationWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    view_.Paint(painter);
}

void VisualizationWindow::resizeEvent(QResizeEvent* event) {
    TellSize(event->size());
}

void VisualizationWindow::showEvent(QShowEvent*) {
    repaintPoll_.start();
}

void VisualizationWindow::hideEvent(QHideEvent*) {
    repaintPoll_.stop();
}

void VisualizationWindow::TellSize(QSize size) {
    if (size == toldSize_)
        return;
    toldSize_ = size;
    view_.OnSizeMessage(size.width(), size.height());
}

}  // namespace warblex::pages
