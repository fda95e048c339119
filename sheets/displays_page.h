#pragma once

#include "dialogs/value_edit.h"
#include "sheets/bird_page.h"

namespace warblex {

// "Display": the display mode of a bird that monitors and of one that records, the kind of
// visualization, and the samples per pixel column.
class CWB_PPAGE_Displays : public BirdPage {
  public:
    enum : int {
        kMonitoringNone = 240,  // 240 + mode, for the modes 0 to 3
        kMonitoringLast = 243,
        kRecordingNone = 244,  // 244 + mode
        kRecordingLast = 247,
        kSamplesPerPixelEdit = 251,
        kSamplesPerPixelSlider = 252,
        kScrollingWaveform = 253,
        kWaveformPlot = 254,
    };

    CWB_PPAGE_Displays(dialogs::DialogServices& services, Bird& bird);

  protected:
    bool OnInitDialog() override;

  private:
    // Checks the button of `mode` among first..last (first being mode 0); none for a mode
    // outside 0..last - first.
    void CheckMode(int first, int last, int32_t mode);

    dialogs::CwbValueEdit samplesPerPixel_;
    dialogs::CwbValueSlider samplesPerPixelSlider_;
};

}  // namespace warblex
