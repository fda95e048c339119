#pragma once

#include <QWidget>

namespace warblex::control {

class OleControl;

// A control's own window inside its container's widget: paints and sizes go to the control,
// and the control hears of the widget's end however it comes (the control deactivates, or the
// container deletes its widget and with it this child).
class ControlWidget final : public QWidget {
  public:
    ControlWidget(OleControl& control, QWidget* parent);
    ~ControlWidget() override;
    ControlWidget(const ControlWidget&) = delete;
    ControlWidget& operator=(const ControlWidget&) = delete;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    OleControl& control_;
};

}  // namespace warblex::control
