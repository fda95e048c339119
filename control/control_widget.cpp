/*
 * Passes the widget's paints, sizes and destruction on to its control, which is held by plain
 * reference and called even from the destructor, so it must outlive the widget.
 */
#include "control/control_widget.h"

#include <QPainter>
#include <QResizeEvent>

#include "control/ole_control.h"

namespace warblex::control {

ControlWidget::ControlWidget(OleControl& control, QWidget* parent)
    : QWidget(parent), control_(control) {}

ControlWidget::~ControlWidget() {
    control_.WidgetDestroyed(this);
}

void ControlWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    control_.OnDraw(painter, rect());
}

void ControlWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    control_.OnSize(event->size().width(), event->size().height());
}

}  // namespace warblex::control
