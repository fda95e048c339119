#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>

class QPainter;

namespace warblex::pages {

// One light of the panel's header (recording or clipping): a cell of the light strip, chosen by
// a row offset and a column, drawn with magenta transparent over whatever lies under it.
// GUI thread only.
class CwbIndicatorLight : public QWidget {
  public:
    explicit CwbIndicatorLight(QWidget* parent = nullptr);

    // Stores the cell and draws the light at once.
    void SetCell(int rowOffset, int column, int extraOffset);
    // Lights the light (column 0) for `milliseconds`, then dims it (column 1). Flashing again
    // before the time is up starts the time again.
    void Flash(int milliseconds);

    int RowOffset() const { return rowOffset_; }
    int Column() const { return column_; }
    int ExtraOffset() const { return extraOffset_; }
    bool Flashing() const { return flashing_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    int rowOffset_ = 0;
    int column_ = 1;
    int extraOffset_ = 0;
    bool flashing_ = false;
    QBasicTimer flashTimer_;  // timer 1 of the light
};

// The strip as the lights use it: the committed resource, in a 32-bit format for the raster
// operations. Loaded once; GUI thread.
const QImage& LightStrip();

// Where a light of `client` size draws its cell: a client wider and taller than 15 pixels is
// shrunk evenly on both sides to 16 by 16 (each side moves in by half the excess, rounded down);
// a smaller one draws from its top-left corner, clipped.
QPoint LightCellOrigin(QSize client);

// Draws the 16 by 16 cell of `strip` whose top-left is `cell` at `at`, magenta transparent:
// the destination is combined with the cell by exclusive-or, with a one-bit mask of the cell
// (magenta as its background) by and, and with the cell by exclusive-or again, so that the
// cell's colours replace the destination and its magenta leaves the destination as it was.
// `painter` must draw on a raster surface (an image, or a widget's backing store).
void DrawTransparentCell(QPainter& painter, QPoint at, const QImage& strip, QPoint cell);

}  // namespace warblex::pages
