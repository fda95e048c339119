// Pictures of a panel in each display mode, fed by a real recorder with a known signal, against
// golden PNGs that were looked at by eye once. They are compared within a small tolerance, so
// that a font rasteriser's rounding does not fail them. With WARBLEX_UPDATE_GOLDENS=1 the test
// writes the pictures as the new goldens instead (look at them before committing).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "pages/bird_panel.h"
#include "pages/visualization_window.h"
#include "tests/pages/panel_bird.h"

namespace warblex::pages {
namespace {

struct GoldenCase {
    const char* file;
    int32_t mode;
    int32_t kind;
    bool recording;  // a peak starts a recording, and the green light is lit
};

// Pixels whose channels differ by more than this count as different ...
constexpr int kChannelTolerance = 40;
// ... and at most this share of the picture may differ.
constexpr double kDifferingShare = 0.005;

int ChannelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

QImage PanelPicture(const GoldenCase& c) {
    test::PanelBird bird(c.recording ? 10000 : 30000);
    CwbBirdPanel& panel = bird.panel;
    panel.show();
    panel.SetBirdName("Robin");
    panel.ShowDisplay(c.mode, c.kind);
    panel.ForwardToDisplay(15, 40);
    panel.SetRecordingLight(c.recording);
    for (int i = 0; i < 6; ++i) {
        // A shown view draws at most once a repaint poll: the last block, after a pause,
        // draws the picture of all six.
        if (i == 5)
            std::this_thread::sleep_for(
                std::chrono::milliseconds(VisualizationWindow::kRepaintPollMs + 5));
        bird.Feed(test::Swell(2048, 37 + 11 * i, static_cast<int16_t>(4000 + 3000 * i)));
    }
    QApplication::processEvents();
    return panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(PanelGoldenTest, EachDisplayModeLooksAsItsGolden) {
    const GoldenCase cases[] = {
        {"panel_placeholder.png", 0, 0, false},     {"panel_scrolling_mode1.png", 1, 1, true},
        {"panel_scrolling_mode2.png", 2, 1, false}, {"panel_scrolling_mode3.png", 3, 1, true},
        {"panel_plot_mode1.png", 1, 2, false},      {"panel_plot_mode2.png", 2, 2, true},
        {"panel_plot_mode3.png", 3, 2, false},      {"panel_status_lines.png", 4, 0, false},
    };
    const bool update = std::getenv("WARBLEX_UPDATE_GOLDENS") != nullptr;
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QImage picture = PanelPicture(c);
        const QString path = QString::fromLatin1(GOLDEN_DIR) + "/" + QString::fromLatin1(c.file);
        if (update) {
            EXPECT_TRUE(picture.save(path, "PNG"));
            continue;
        }
        const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(golden.isNull()) << "no golden " << path.toStdString();
        ASSERT_EQ(picture.size(), golden.size());
        int differing = 0;
        for (int y = 0; y < golden.height(); ++y) {
            for (int x = 0; x < golden.width(); ++x)
                differing +=
                    ChannelDistance(picture.pixel(x, y), golden.pixel(x, y)) > kChannelTolerance
                        ? 1
                        : 0;
        }
        EXPECT_LE(differing, static_cast<int>(kDifferingShare * golden.width() * golden.height()))
            << differing << " pixels differ";
    }
}

}  // namespace
}  // namespace warblex::pages
