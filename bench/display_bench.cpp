// Cost of drawing one block into a view (VisualizationViewBase::Feed) for both views, two
// widths and two samples-per-pixel settings, with a peak recorder's lines and statistics over
// the signal (display mode 1, the most text). The cost must follow the view's width, not the
// block's length: the last cases repeat one setting with blocks four times as long.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>
#include <vector>

#include "birds/bird_settings.h"
#include "display/scrolling_waveform_view.h"
#include "display/waveform_plot_view.h"
#include "recording/peak_recorder.h"

namespace {

using warblex::display::VisualizationViewBase;

void FeedBlock(benchmark::State& state) {
    const bool plot = state.range(0) != 0;
    const int32_t width = static_cast<int32_t>(state.range(1));
    const int32_t samplesPerPixel = static_cast<int32_t>(state.range(2));
    const size_t blockSamples = static_cast<size_t>(state.range(3));
    std::unique_ptr<VisualizationViewBase> view;
    if (plot)
        view = std::make_unique<warblex::display::WaveformPlotView>();
    else
        view = std::make_unique<warblex::display::ScrollingWaveformView>();
    view->OnSizeMessage(width, 150);
    view->SetParameter(VisualizationViewBase::kSamplesPerPixelParameter, samplesPerPixel);

    warblex::BirdSettings settings;
    warblex::PeakRecorder source;
    source.OnSetLong(settings, warblex::LongValueId::PeakThreshold, 12000);
    std::vector<int16_t> block(blockSamples);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<int16_t>((static_cast<int>(i) * 331) % 40000 - 20000);
    source.samples = block.data();
    source.bytes = static_cast<int32_t>(block.size() * 2);
    for (auto _ : state) {
        view->Feed(&source, 1, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blockSamples));
    state.SetLabel(plot ? "plot" : "scrolling");
}
BENCHMARK(FeedBlock)
    ->ArgNames({"plot", "width", "samplesPerPixel", "block"})
    ->ArgsProduct({{0, 1}, {300, 1200}, {1, 500}, {2048}})
    ->Args({0, 1200, 1, 8192})
    ->Args({1, 1200, 1, 8192})
    ->Args({0, 300, 500, 8192})
    ->Args({1, 300, 500, 8192});

}  // namespace

// The views need a QGuiApplication (their font); drawing happens off screen.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
