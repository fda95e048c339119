#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <vector>

#include "birds/bird_settings.h"
#include "display/visualization_view_base.h"
#include "recording/direct_recorder.h"
#include "recording/peak_recorder.h"

namespace warblex::display::test {

// The colours the views draw in.
inline constexpr QRgb kScrollingPen = qRgb(0, 118, 0);
inline constexpr QRgb kPlotPen = qRgb(0, 255, 0);
inline constexpr QRgb kThresholdLine = qRgb(160, 0, 0);
inline constexpr QRgb kStatusText = qRgb(0, 255, 255);
inline constexpr QRgb kCounterText = qRgb(0, 200, 200);

// A peak recorder with a threshold and no bird: it shows its lines and statistics.
struct PeakSource {
    explicit PeakSource(int32_t threshold) {
        recorder.OnSetLong(settings, LongValueId::PeakThreshold, threshold);
    }
    BirdSettings settings;
    PeakRecorder recorder;
};

// Publishes `samples` as the recorder's block and feeds it to the view.
inline void Show(VisualizationViewBase& view, SampleBlock& source,
                 const std::vector<int16_t>& samples, int32_t mode) {
    source.samples = samples.data();
    source.bytes = static_cast<int32_t>(samples.size() * 2);
    view.Feed(&source, mode, false);
}

// Pixels of `colour` inside `area` of `image`.
inline int CountPixels(const QImage& image, QRgb colour, QRect area) {
    area = area.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    return count;
}

inline int CountPixels(const QImage& image, QRgb colour) {
    return CountPixels(image, colour, image.rect());
}

}  // namespace warblex::display::test
