#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>

namespace warblex::pages {

// The black text window of a bird's panel with the status lines that the engine writes while it
// starts and stops the bird: cyan text, 4 pixels in from every side, broken only at the ends of
// the lines. The lines accumulate until they are cleared. GUI thread only.
class CwbStatusPanel : public QWidget {
  public:
    // Starts with the two lines "Loading nidaq drivers..." and "Starting Directsound Driver...".
    explicit CwbStatusPanel(QWidget* parent = nullptr);

    // Appends `text`, followed by "\r\n" when `newLine` is set, and repaints at once.
    void AddStatusLine(const std::string& text, bool newLine);
    // Removes every line; the next AddStatusLine repaints.
    void ClearStatusLines();

    // All lines joined, with their "\r\n".
    const QString& Text() const { return text_; }
    const QStringList& Lines() const { return lines_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QStringList lines_;
    QString text_;
    QFont font_;
};

}  // namespace warblex::pages
