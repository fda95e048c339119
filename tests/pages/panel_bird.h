#pragma once

#include <cstdint>
#include <vector>

#include "pages/bird_panel.h"
#include "recording/peak_recorder.h"
#include "tests/recording/bird_fixture.h"

namespace warblex::test {

// A bird with its panel and a started peak recorder that feeds the panel's display link, as
// the engine sets them up. Torn down in the safe order: the recorder leaves the settings, then
// stops, then the bird lets go of its panel.
class PanelBird {
  public:
    // `peakThreshold` above every sample keeps the recorder from writing files.
    explicit PanelBird(int32_t peakThreshold = 30000);
    ~PanelBird();
    PanelBird(const PanelBird&) = delete;
    PanelBird& operator=(const PanelBird&) = delete;

    // One block through the recorder, on the calling thread.
    void Feed(const std::vector<int16_t>& block) { recorder.Process(block); }

    TestFolder folder;
    TestBird testBird{folder, "Robin"};
    pages::CwbBirdPanel panel;
    PeakRecorder recorder;
};

// `count` samples of a sine of `period` samples whose amplitude grows from 0 to `peak`.
std::vector<int16_t> Swell(size_t count, int period, int16_t peak);

}  // namespace warblex::test
