#include <gtest/gtest.h>

#include <QPainter>
#include <atomic>
#include <thread>
#include <vector>

#include "birds/bird.h"
#include "birds/control_links.h"
#include "display/scrolling_waveform_view.h"
#include "display/waveform_plot_view.h"
#include "recording/display_link.h"
#include "recording/peak_recorder.h"

namespace warblex::display {
namespace {

class Panel : public BirdPanelLink {
  public:
    void ShowDisplay(int32_t, int32_t) override {}
    void ForwardToDisplay(int32_t, int32_t) override {}
    void SetBirdName(const std::string&) override {}
    DisplayLink* GetDisplayLink() override { return &link; }
    DisplayLink link;
};

// A recorder feeds its bird's display as fast as it can on its own thread (recorder lock, then
// link lock, then view lock) while this thread does what the panel's window does: switches
// views, resizes them (to nothing and to more than a trace holds as well), paints, copies,
// polls for repaints, and at last destroys one view while blocks still arrive. Under
// ThreadSanitizer nothing may race; nothing may deadlock; every block reaches exactly one view.
TEST(ViewThreadsTest, FeedingAtFullSpeedWhileTheWindowResizesPaintsAndSwitches) {
    ScrollingWaveformView scrolling;
    WaveformPlotView plot;
    Panel panel;
    Bird bird;
    bird.SetPanel(&panel);
    bird.Settings().SetLongValue(LongValueId::PeakThreshold, 32767);  // never records
    PeakRecorder recorder;
    recorder.AttachBird(&bird);
    recorder.Start();
    panel.link.Show(&scrolling, 1);

    std::atomic<bool> stop{false};
    std::atomic<uint32_t> blocks{0};
    std::thread audio([&] {
        std::vector<int16_t> block(2048);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<int16_t>((static_cast<int>(i) * 97) % 20000 - 10000);
        while (!stop.load()) {
            recorder.Process(block);
            blocks.fetch_add(1);
        }
    });

    const int sizes[][2] = {{300, 120}, {0, 0}, {3000, 40}, {1, 1}, {640, 200}, {120, 0}};
    QImage target(700, 250, QImage::Format_RGB32);
    for (int i = 0; i < 1000; ++i) {
        VisualizationViewBase& view = i % 2 == 0 ? static_cast<VisualizationViewBase&>(scrolling)
                                                 : static_cast<VisualizationViewBase&>(plot);
        const int* size = sizes[i % 6];
        view.OnSizeMessage(size[0], size[1]);
        view.SetParameter(VisualizationViewBase::kSamplesPerPixelParameter, 1 + i % 600);
        {
            QPainter painter(&target);
            view.Paint(painter);
        }
        view.TakeRepaintRequest();
        const QImage copy = view.CopyBackBuffer();
        EXPECT_TRUE(copy.isNull() || copy.width() <= 3000);
        if (i % 10 == 0) {
            VisualizationViewBase* next =
                i % 20 == 0 ? static_cast<VisualizationViewBase*>(&plot) : &scrolling;
            panel.link.Show(next, 1 + i % 3);
        }
    }
    panel.link.Show(&plot, 2);
    plot.OnDestroy();  // the window closes while audio is being drawn
    while (blocks.load() < 50)
        std::this_thread::yield();
    stop.store(true);
    audio.join();

    EXPECT_TRUE(plot.CopyBackBuffer().isNull());
    EXPECT_GT(blocks.load(), 0u);
    EXPECT_EQ(static_cast<uint64_t>(scrolling.SamplesProcessed()) + plot.SamplesProcessed(),
              uint64_t{blocks.load()} * 2048);
    panel.link.Show(nullptr, 0);
    bird.SetPanel(nullptr);
}

}  // namespace
}  // namespace warblex::display
