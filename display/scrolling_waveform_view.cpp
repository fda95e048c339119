/*
 * Gathers samples into column extremes and draws the completed columns as one connected path.
 * OnResize sizes the envelope and the path together, which DrawTrace relies on.
 */
#include "display/scrolling_waveform_view.h"

namespace warblex::display {

void ScrollingWaveformView::SetParameter(int32_t id, int32_t value) {
    if (id == kSamplesPerPixelParameter)
        samplesPerPixel_.store(value, std::memory_order_relaxed);
}

void ScrollingWaveformView::OnResize(int32_t width, int32_t height) {
    envelope_.Resize(width, height);
    // One start point and two per column: width 3 needs 7.
    path_.assign(static_cast<size_t>(width) * 2 + 1, RasterPoint{0, 0});
}

void ScrollingWaveformView::TakeSamples(std::span<const int16_t> samples) {
    // Read once per block, so a changed setting applies from the next block on, also to a column
    // already begun.
    envelope_.SetSamplesPerColumn(samplesPerPixel());
    envelope_.Accumulate(samples);
}

void ScrollingWaveformView::DrawTrace(Raster& raster, uint32_t pen) {
    const int32_t count = envelope_.count();
    if (envelope_.width() == 0 || count == 0)
        return;
    path_[0] = RasterPoint{0, envelope_.height() / 2};
    for (int32_t i = 0; i < count; ++i) {
        const ColumnEnvelope::Column& column = envelope_.column(i);
        path_[static_cast<size_t>(i) * 2 + 1] = RasterPoint{i, column.minimumY};
        path_[static_cast<size_t>(i) * 2 + 2] = RasterPoint{i, column.maximumY};
    }
    // Segments leave out their end, so a column's maximum row is lit by the segment leading to the
    // next column.
    raster.Polyline(std::span<const RasterPoint>(path_.data(), static_cast<size_t>(count) * 2 + 1),
                    pen);
}

}  // namespace warblex::display
