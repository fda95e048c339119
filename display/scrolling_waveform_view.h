#pragma once

#include <atomic>
#include <vector>

#include "display/column_envelope.h"
#include "display/visualization_view_base.h"

namespace warblex::display {

// A scrolling waveform: one column per pixel, each spanning the smallest and the largest of
// `samplesPerPixel` samples; every completed column moves the picture one pixel to the left.
class ScrollingWaveformView final : public VisualizationViewBase {
  public:
    ScrollingWaveformView() = default;

    void SetParameter(int32_t id, int32_t value) override;
    int32_t samplesPerPixel() const { return samplesPerPixel_.load(std::memory_order_relaxed); }

  protected:
    void OnResize(int32_t width, int32_t height) override;
    void TakeSamples(std::span<const int16_t> samples) override;
    void DrawTrace(Raster& raster, uint32_t pen) override;

  private:
    std::atomic<int32_t> samplesPerPixel_{500};
    ColumnEnvelope envelope_;
    // The line through the columns: the start at half height, then each column's two ends.
    std::vector<RasterPoint> path_;
};

}  // namespace warblex::display
