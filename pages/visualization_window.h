#pragma once

#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>

namespace warblex::display {
class VisualizationViewBase;
}

namespace warblex::pages {

// The window of a waveform view: tells the view its size, has it paint its picture, and
// repaints when the view has drawn a block. The view draws on the audio thread and only raises
// a flag; this window looks at the flag from a timer while it is shown, so the audio thread
// never waits for the GUI thread. GUI thread only.
class VisualizationWindow : public QWidget {
  public:
    VisualizationWindow(display::VisualizationViewBase& view, QWidget* parent);
    // The view draws nothing once its window is gone.
    ~VisualizationWindow() override;
    VisualizationWindow(const VisualizationWindow&) = delete;
    VisualizationWindow& operator=(const VisualizationWindow&) = delete;

    // Moves the window to `area` and tells the view its new size at once, whether or not the
    // window is on a screen yet.
    void Place(const QRect& area);

    display::VisualizationViewBase& View() { return view_; }

    // How often a shown window looks for a block drawn since its last repaint.
    static constexpr int kRepaintPollMs = 40;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void TellSize(QSize size);

    display::VisualizationViewBase& view_;
    QSize toldSize_{-1, -1};
    QTimer repaintPoll_;
};

}  // namespace warblex::pages
