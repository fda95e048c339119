#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QScrollArea;

namespace warblex::pages {
class CwbBirdPanel;
}

namespace warblex::host {

// The window of a run: every bird's panel in a grid, in the session's order, as many columns
// as rows (the last row may be short). Panels keep at least their template size; the window
// scrolls when it cannot show them all. The board owns the panels. GUI thread only.
class PanelBoard : public QWidget {
  public:
    explicit PanelBoard(const QString& title);
    ~PanelBoard() override;
    PanelBoard(const PanelBoard&) = delete;
    PanelBoard& operator=(const PanelBoard&) = delete;

    // Appends a panel to the grid.
    pages::CwbBirdPanel& AddPanel();
    size_t PanelCount() const { return panels_.size(); }
    pages::CwbBirdPanel& Panel(size_t index) { return *panels_[index]; }

    // Shows the window and waits (at most `limitMs`) until the platform has put it on its
    // screen, so that what is drawn next is seen at once.
    void ShowAndWait(int limitMs);

    // Called once when the user closes the window; the window only hides, its panels stay.
    void SetCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Arrange();

    QScrollArea* scrollArea_;
    QWidget* grid_;
    QGridLayout* layout_;
    std::vector<pages::CwbBirdPanel*> panels_;  // children of grid_
    std::function<void()> onClose_;
};

}  // namespace warblex::host
