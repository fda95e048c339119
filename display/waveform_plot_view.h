#pragma once

#include <array>
#include <atomic>

#include "display/sweep_trace.h"
#include "display/visualization_view_base.h"

namespace warblex::display {

// A waveform plot: a sweep trace of one point per pixel that is overwritten from left to right
// and wraps around, drawn as a line in green.
class WaveformPlotView final : public VisualizationViewBase {
  public:
    WaveformPlotView();

    void SetParameter(int32_t id, int32_t value) override;
    int32_t samplesPerPixel() const { return samplesPerPixel_.load(std::memory_order_relaxed); }

  protected:
    void OnResize(int32_t width, int32_t height) override;
    void TakeSamples(std::span<const int16_t> samples) override;
    void DrawTrace(Raster& raster, uint32_t pen) override;

  private:
    std::atomic<int32_t> samplesPerPixel_{500};
    SweepTrace trace_;
    std::array<RasterPoint, SweepTrace::kPointCount> points_;
};

}  // namespace warblex::display
