/*
 * Connects a bird, its panel and a peak recorder for the panel tests, undoes this on destruction,
 * and makes the growing sine they feed.
 */
#include "tests/pages/panel_bird.h"

#include <cmath>
#include <numbers>

namespace warblex::test {

PanelBird::PanelBird(int32_t peakThreshold) {
    Bird& bird = testBird.bird;
    bird.SetPanel(&panel);
    bird.Settings().SetLongValue(LongValueId::PeakThreshold, peakThreshold);
    recorder.SetClock(&FixedClock);
    recorder.AttachBird(&bird);
    bird.Settings().AttachListener(&recorder);
    recorder.Start();
}

PanelBird::~PanelBird() {
    testBird.bird.Settings().DetachAllListeners();
    recorder.Stop();
    testBird.bird.SetPanel(nullptr);
}

std::vector<int16_t> Swell(size_t count, int period, int16_t peak) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        // The amplitude rises linearly and stays below the peak: with 2048 samples and a peak of
        // 12000 it is 6000 at sample 1024.
        const double amplitude = peak * static_cast<double>(i) / static_cast<double>(count);
        samples[i] = static_cast<int16_t>(std::lround(
            amplitude * std::sin(2 * std::numbers::pi * static_cast<double>(i) / period)));
    }
    return samples;
}

}  // namespace warblex::test
