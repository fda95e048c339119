/*
 * Passes each block's samples through a sweep trace and draws the trace's rows as one connected
 * line.
 */
#include "display/waveform_plot_view.h"

namespace warblex::display {

WaveformPlotView::WaveformPlotView() {
    SetPenColor(QColor(0, 255, 0));
}

void WaveformPlotView::SetParameter(int32_t id, int32_t value) {
    if (id == kSamplesPerPixelParameter)
        samplesPerPixel_.store(value, std::memory_order_relaxed);
}

void WaveformPlotView::OnResize(int32_t width, int32_t height) {
    trace_.Resize(width, height);
}

void WaveformPlotView::TakeSamples(std::span<const int16_t> samples) {
    // The count is read once per block and without the view's lock, so a change from SetParameter
    // takes effect with a following block.
    trace_.SetSamplesPerPoint(samplesPerPixel());
    trace_.Add(samples);
}

void WaveformPlotView::DrawTrace(Raster& raster, uint32_t pen) {
    const std::span<const int32_t> rows = trace_.drawnRows();
    for (size_t x = 0; x < rows.size(); ++x)
        points_[x] = RasterPoint{static_cast<int32_t>(x), rows[x]};
    raster.Polyline(std::span<const RasterPoint>(points_.data(), rows.size()), pen);
}

}  // namespace warblex::display
