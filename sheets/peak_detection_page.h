#pragma once

#include "dialogs/value_edit.h"
#include "sheets/bird_page.h"

namespace warblex {

// "Peak Detection": the numbers of peak-triggered recording and of the input conditioning, each
// an edit with its slider, and the high-pass filter's check box.
class CWB_PPAGE_PeakDetection : public BirdPage {
  public:
    enum : int {
        kThresholdEdit = 211,
        kThresholdSlider = 212,
        kDurationEdit = 213,  // seconds; the setting is in milliseconds
        kDurationSlider = 214,
        kComparatorEdit = 215,
        kComparatorSlider = 216,
        kCutOffEdit = 227,
        kCutOffSlider = 228,
        kHighPassCheck = 231,
        kGainEdit = 232,
        kGainSlider = 233,
        kCounterTriggerEdit = 236,
        kCounterTriggerSlider = 237,
    };

    CWB_PPAGE_PeakDetection(dialogs::DialogServices& services, Bird& bird);

  protected:
    bool OnInitDialog() override;

  private:
    // A long setting stored from an edit's text as read, times `factor`.
    void StoreLong(int editId, dialogs::CwbValueEdit& edit, int32_t settingId, int32_t factor);

    dialogs::Button highPass_;
    dialogs::CwbValueEdit threshold_;
    dialogs::CwbValueSlider thresholdSlider_;
    dialogs::CwbValueEdit duration_;
    dialogs::CwbValueSlider durationSlider_;
    dialogs::CwbValueEdit comparator_;
    dialogs::CwbValueSlider comparatorSlider_;
    dialogs::CwbValueEdit gain_;
    dialogs::CwbValueSlider gainSlider_;
    dialogs::CwbValueEdit cutOff_;
    dialogs::CwbValueSlider cutOffSlider_;
    dialogs::CwbValueEdit counterTrigger_;
    dialogs::CwbValueSlider counterTriggerSlider_;
};

}  // namespace warblex
