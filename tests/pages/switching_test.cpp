// A recorder feeding its panel at full speed on its own thread while the panel switches views
// a thousand times: every switch and every block go through the display link's lock (recorder,
// then link, then view), so nothing races (the ThreadSanitizer build checks) and nothing
// deadlocks, and afterwards the view shown is fed again.
#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <thread>
#include <vector>

#include "pages/bird_panel.h"
#include "tests/pages/panel_bird.h"

namespace warblex::pages {
namespace {

TEST(PanelSwitchingTest, ARecorderAtFullSpeedWhileThePanelSwitchesAThousandTimes) {
    test::PanelBird bird;
    CwbBirdPanel& panel = bird.panel;
    panel.show();
    panel.ShowDisplay(1, 1);
    const std::vector<int16_t> block = test::Swell(2048, 40, 20000);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        while (!stop.load()) {
            bird.Feed(block);
            blocks.fetch_add(1);
            std::this_thread::yield();  // the lock is not fair: let the switches in too
        }
    });
    const int32_t switches[][2] = {{1, 1}, {2, 2}, {4, 0}, {3, 1}, {0, 0}, {2, 1}, {3, 2}, {5, 1}};
    for (int i = 0; i < 1000; ++i) {
        const auto& [mode, kind] = switches[i % std::size(switches)];
        panel.ShowDisplay(mode, kind);
        panel.ForwardToDisplay(15, 1 + i % 600);
        if (i % 50 == 0)
            QApplication::processEvents();  // the views' windows repaint meanwhile
    }
    panel.ShowDisplay(2, 2);
    const uint32_t before = panel.PlotView().SamplesProcessed();
    const int fedBefore = blocks.load();
    while (blocks.load() < fedBefore + 3)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_GE(panel.PlotView().SamplesProcessed() - before, 2u * block.size());
    EXPECT_FALSE(panel.PlotView().CopyBackBuffer().isNull());
}

}  // namespace
}  // namespace warblex::pages
