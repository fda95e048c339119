#pragma once

#include <memory>
#include <string>

class QApplication;

namespace warblex::host {

// The widget application behind the birds' panels. A run always has its panels; with --gui
// they are shown in a window on the screen, without it Qt's offscreen platform takes them and
// nothing opens.
//
// Why `gui` cannot be had, or an empty text: a window needs a display to open on. Looks only.
std::string GuiProblem(bool gui);

// Makes the process's QApplication for the panels (unless one exists, as in a test that made
// its own), on the offscreen platform unless `gui`. Qt's own messages are dropped, except its
// critical and fatal ones, so that the run's console keeps to the run. Host's thread only; it
// becomes the GUI thread.
class PanelApplication {
  public:
    explicit PanelApplication(bool gui);
    ~PanelApplication();
    PanelApplication(const PanelApplication&) = delete;
    PanelApplication& operator=(const PanelApplication&) = delete;

  private:
    std::unique_ptr<QApplication> application_;
};

}  // namespace warblex::host
