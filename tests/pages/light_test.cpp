// The light strip and the indicator lights: the committed strip is what its program draws, it
// has the cells its description names, a cell is drawn with magenta transparent, a light places
// its cell as the panel's lights need, and a flash lasts from the last clip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <cstdlib>
#include <string>

#include "pages/indicator_light.h"
#include "pages/light_strip.h"
#include "platform/file.h"
#include "platform/guid.h"

namespace warblex::pages {
namespace {

void ExpectSamePixels(const QImage& a, const QImage& b) {
    ASSERT_EQ(a.size(), b.size());
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x)
            differing += left.pixel(x, y) != right.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
}

TEST(LightStripTest, TheCommittedStripIsWhatItsProgramDraws) {
    const std::string path =
        platform::TempPath() + "warblex-strip-" + platform::GuidText(platform::NewGuid()) + ".png";
    const std::string command = std::string("'") + MAKE_LIGHT_STRIP + "' '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const QImage drawn(QString::fromStdString(path));
    std::remove(path.c_str());
    ASSERT_FALSE(drawn.isNull());
    const QImage committed(QString::fromLatin1(COMMITTED_LIGHT_STRIP));
    ASSERT_FALSE(committed.isNull());
    ExpectSamePixels(drawn, committed);
    // The panel's lights use the committed picture through the resource.
    ExpectSamePixels(LightStrip(), committed);
    EXPECT_LE(committed.colorCount(), 16);
}

struct CellCase {
    int row;
    int column;
    QRgb centre;  // the body's colour, off the glint
    bool round;
};

TEST(LightStripTest, EachCellIsTheLightItsRowAndColumnName) {
    const QRgb red = 0xFFFF0000, darkRed = 0xFF800000, green = 0xFF00FF00, darkGreen = 0xFF008000;
    const QRgb yellow = 0xFFFFFF00, olive = 0xFF808000, blue = 0xFF0000FF, navy = 0xFF000080;
    const QRgb grey = 0xFF808080;
    const CellCase cases[] = {
        {0, 0, red, true},    {0, 1, darkRed, true},    {0, 2, grey, true},
        {1, 0, green, true},  {1, 1, darkGreen, true},  {1, 2, grey, true},
        {2, 0, yellow, true}, {2, 1, olive, true},      {3, 0, blue, true},
        {3, 1, navy, true},   {4, 0, red, false},       {4, 1, darkRed, false},
        {5, 0, green, false}, {5, 1, darkGreen, false}, {6, 0, yellow, false},
        {7, 0, blue, false},  {7, 1, navy, false},      {7, 2, grey, false},
    };
    const QImage strip = LightStrip();
    ASSERT_EQ(strip.size(), QSize(48, 128));
    for (const CellCase& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.column));
        const int left = c.column * kStripCell;
        const int top = c.row * kStripCell;
        EXPECT_EQ(strip.pixel(left + 9, top + 9), c.centre);
        EXPECT_EQ(strip.pixel(left, top), kStripTransparent);
        EXPECT_EQ(strip.pixel(left + 15, top + 15), kStripTransparent);
        // Near a corner a round light has not begun yet; a square one has its body there.
        EXPECT_EQ(strip.pixel(left + 2, top + 2) == kStripTransparent, c.round);
    }
}

TEST(IndicatorLightTest, ACellIsDrawnWithMagentaTransparent) {
    const QImage& strip = LightStrip();
    const QPoint cell(kLitColumn * kStripCell, kGreenRow);
    const QPoint at(5, 7);
    // Two backgrounds, so that no background colour can pass for the cell's by chance.
    for (const QRgb background : {0xFF123456u, 0xFFFFFFFFu}) {
        QImage target(30, 30, QImage::Format_RGB32);
        target.fill(background);
        {
            QPainter painter(&target);
            DrawTransparentCell(painter, at, strip, cell);
        }
        int lightPixels = 0;
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                const QPoint inCell = QPoint(x, y) - at;
                const bool inside = inCell.x() >= 0 && inCell.y() >= 0 && inCell.x() < kStripCell &&
                                    inCell.y() < kStripCell;
                const QRgb source = inside ? strip.pixel(cell + inCell) : kStripTransparent;
                const QRgb expected = source == kStripTransparent ? background : source;
                ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
                lightPixels += source != kStripTransparent ? 1 : 0;
            }
        }
        EXPECT_GT(lightPixels, 100);  // a whole light, not a few pixels
    }
}

struct PlacementCase {
    QSize client;
    QPoint origin;
};

TEST(IndicatorLightTest, ALightCentresItsCellOnlyWhenLargerThanIt) {
    const PlacementCase cases[] = {
        {{16, 16}, {0, 0}}, {{15, 15}, {0, 0}}, {{15, 40}, {0, 0}},  {{40, 15}, {0, 0}},
        {{21, 18}, {2, 1}}, {{17, 17}, {0, 0}}, {{16, 40}, {0, 12}}, {{0, 0}, {0, 0}},
    };
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(LightCellOrigin(c.client), c.origin)
            << c.client.width() << "x" << c.client.height();
    }
}

TEST(IndicatorLightTest, ASmallLightDrawsItsCellFromTheTopLeftClipped) {
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgb(0xFF123456));
    parent.setPalette(palette);
    CwbIndicatorLight light(&parent);
    light.setGeometry(0, 0, 10, 12);
    light.SetCell(kGreenRow, kLitColumn, 0);
    parent.resize(40, 40);
    const QImage shot = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& strip = LightStrip();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb source = strip.pixel(x, kGreenRow + y);
            const bool shown = x < 10 && y < 12 && source != kStripTransparent;
            EXPECT_EQ(shot.pixel(x, y), shown ? source : 0xFF123456u) << x << "," << y;
        }
    }
}

// Runs the event loop for about `ms`, returning between short rounds of pending events.
void Spin(int ms) {
    QElapsedTimer spun;
    spun.start();
    while (spun.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(2);
    }
}

TEST(IndicatorLightTest, AFlashLastsFromTheLastClip) {
    // Two flashes of 1000 ms, 300 ms apart: the light stays lit until 1000 ms after the second.
    // A first flash that still ran its own time would go dark some 700 ms after the second.
    CwbIndicatorLight light;
    light.SetCell(0, kDimmedColumn, 0);
    light.Flash(1000);
    EXPECT_EQ(light.Column(), kLitColumn);
    EXPECT_TRUE(light.Flashing());
    Spin(300);
    QElapsedTimer sinceSecond;
    light.Flash(1000);
    sinceSecond.start();
    // The timer fires only inside the event loop, so the light is seen dark in the round in
    // which it went dark: the start of that round bounds the moment from below.
    qint64 roundStart = 0;
    while (light.Column() == kLitColumn && sinceSecond.elapsed() < 10000) {
        roundStart = sinceSecond.elapsed();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(2);
    }
    EXPECT_EQ(light.Column(), kDimmedColumn);
    EXPECT_FALSE(light.Flashing());
    EXPECT_GE(roundStart, 850);
    EXPECT_EQ(light.RowOffset(), 0);
}

}  // namespace
}  // namespace warblex::pages
