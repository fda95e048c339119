#include "display/scrolling_waveform_view.h"

#include <QPainter>

namespace warblex::display {

void ScrollingWaveformView::SetParameter(int32_t id, int32_t value) {
    if (id == kSamplesPerPixelParameter)
        samplesPerPixel_.store(value, std::memory_order_relaxed);
}

void ScrollingWaveformView::OnResize(int32_t width, int32_t height) {
    envelope_.Resize(width, height);
    path_.assign(static_cast<size_t>(width) * 2 + 1, QPoint());
}

void ScrollingWaveformView::DrawSamples(std::span<const int16_t> samples, QPainter& painter) {
    envelope_.SetSamplesPerColumn(samplesPerPixel());
    envelope_.Accumulate(samples);
    const int32_t count = envelope_.count();
    if (envelope_.width() == 0 || count == 0)
        return;
    path_[0] = QPoint(0, envelope_.height() / 2);
    for (int32_t i = 0; i < count; ++i) {
        const ColumnEnvelope::Column& column = envelope_.column(i);
        path_[static_cast<size_t>(i) * 2 + 1] = QPoint(i, column.minimumY);
        path_[static_cast<size_t>(i) * 2 + 2] = QPoint(i, column.maximumY);
    }
    painter.drawPolyline(path_.data(), count * 2 + 1);
}

}  // namespace warblex::display
