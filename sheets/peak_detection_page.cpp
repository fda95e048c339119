/*
 * Carries seven settings between a Bird and the controls of one dialog page, in both directions.
 * The constructor builds the template and registers the change handlers; OnInitDialog later
 * attaches the member objects to their controls and fills them from the bird. After that, a change
 * of an edit's text or a click on the check box runs a handler that reads the control and writes
 * the bird at once. The sliders have no handlers here: each is linked to its edit, and the edit's
 * text is what gets stored.
 */
#include "sheets/peak_detection_page.h"

#include <limits>

#include "birds/bird.h"

namespace warblex {

using dialogs::Notification;

namespace {

// Two columns of three settings, each a caption, an edit and a slider, with the check box below.
// An id placed here also needs its SubclassDlgItem call in OnInitDialog, or its member has no
// control to work on.
dialogs::DialogTemplate PeakDetectionTemplate() {
    using Page = CWB_PPAGE_PeakDetection;
    return PageTemplate(
        "Peak Detection",
        {
            TextAt("Peak Threshold", {6, 7, 51, 8}),
            EditAt(Page::kThresholdEdit, {106, 7, 35, 15}),
            TrackbarAt(Page::kThresholdSlider, {0, 20, 145, 17}),
            TextAt("Peak Record Duration (Seconds)", {6, 42, 106, 8}),
            EditAt(Page::kDurationEdit, {115, 43, 26, 15}),
            TrackbarAt(Page::kDurationSlider, {0, 58, 145, 17}),
            TextAt("Peak Comparator (num peaks)", {6, 82, 96, 8}),
            EditAt(Page::kComparatorEdit, {106, 83, 35, 15}),
            TrackbarAt(Page::kComparatorSlider, {0, 98, 145, 17}),
            TextAt("Recording Cut-Off (MS)", {155, 7, 74, 8}),
            EditAt(Page::kCutOffEdit, {255, 7, 35, 15}),
            TrackbarAt(Page::kCutOffSlider, {151, 20, 145, 17}),
            TextAt("Peak Gain (scaler)", {155, 42, 59, 8}),
            EditAt(Page::kGainEdit, {255, 43, 35, 15}),
            TrackbarAt(Page::kGainSlider, {151, 58, 145, 17}),
            TextAt("Peak Counter Trigger", {155, 82, 68, 8}),
            EditAt(Page::kCounterTriggerEdit, {255, 83, 35, 15}),
            TrackbarAt(Page::kCounterTriggerSlider, {151, 98, 145, 17}),
            CheckBoxAt(Page::kHighPassCheck, "Use High Pass Filter", {5, 125, 79, 10}),
        });
}

constexpr int kMillisecondsPerSecond = 1000;

}  // namespace

// Only handlers are registered here. They read their controls when they run, so they depend on
// OnInitDialog having attached the members.
CWB_PPAGE_PeakDetection::CWB_PPAGE_PeakDetection(dialogs::DialogServices& services, Bird& bird)
    : BirdPage(PeakDetectionTemplate(), services, bird) {
    StoreLong(kThresholdEdit, threshold_, LongValueId::PeakThreshold, 1);
    // Seconds typed become milliseconds stored: 5 is written as 5000. OnInitDialog divides by the
    // same constant.
    StoreLong(kDurationEdit, duration_, LongValueId::PeakRecordDuration, kMillisecondsPerSecond);
    StoreLong(kComparatorEdit, comparator_, LongValueId::PeakComparator, 1);
    StoreLong(kCutOffEdit, cutOff_, LongValueId::RecordingCutOff, 1);
    StoreLong(kCounterTriggerEdit, counterTrigger_, LongValueId::PeakCounterTrigger, 1);
    // The gain is the one real number, so it bypasses StoreLong: its text is read as a double and
    // narrowed to float.
    OnChange(kGainEdit, Notification::EditChange, [this] {
        bird_.SetFloatValue(FloatValueId::PeakGain,
                            static_cast<float>(dialogs::ReadReal(gain_.GetWindowText())));
    });
    // Goes through the bird's Settings() and not SetLongValue, yet OnInitDialog reads it back with
    // GetLongValue.
    OnChange(kHighPassCheck, Notification::Clicked, [this] {
        bird_.Settings().WriteHighPassFilterDirectly(highPass_.GetCheck() ? 1 : 0);
    });
}

void CWB_PPAGE_PeakDetection::StoreLong(int editId, dialogs::CwbValueEdit& edit, int32_t settingId,
                                        int32_t factor) {
    // The handler captures the edit by reference and reads its text at each change, so `edit` has
    // to live as long as the handler does; the callers pass members of the page.
    OnChange(editId, Notification::EditChange, [this, &edit, settingId, factor] {
        // The edit has clamped the text to its range already; the product stays within int32
        // for the ranges of this page, and saturates for anything else.
        const long long value = static_cast<long long>(dialogs::ReadInteger(edit.GetWindowText()));
        // Multiplied in 64 bits so that the limits can be tested before narrowing: 3000000 times
        // 1000 is stored as 2147483647. The lower limit is the negated maximum, -2147483647.
        const long long product = value * factor;
        const long long limit = std::numeric_limits<int32_t>::max();
        bird_.SetLongValue(settingId, static_cast<int32_t>(product > limit    ? limit
                                                           : product < -limit ? -limit
                                                                              : product));
    });
}

bool CWB_PPAGE_PeakDetection::OnInitDialog() {
    highPass_.SubclassDlgItem(kHighPassCheck, *this);
    threshold_.SubclassDlgItem(kThresholdEdit, *this);
    thresholdSlider_.SubclassDlgItem(kThresholdSlider, *this);
    duration_.SubclassDlgItem(kDurationEdit, *this);
    durationSlider_.SubclassDlgItem(kDurationSlider, *this);
    comparator_.SubclassDlgItem(kComparatorEdit, *this);
    comparatorSlider_.SubclassDlgItem(kComparatorSlider, *this);
    gain_.SubclassDlgItem(kGainEdit, *this);
    gainSlider_.SubclassDlgItem(kGainSlider, *this);
    cutOff_.SubclassDlgItem(kCutOffEdit, *this);
    cutOffSlider_.SubclassDlgItem(kCutOffSlider, *this);
    counterTrigger_.SubclassDlgItem(kCounterTriggerEdit, *this);
    counterTriggerSlider_.SubclassDlgItem(kCounterTriggerSlider, *this);

    // Stays in scope until the function returns, so it spans every range and value set below.
    const Loading loading(*this);
    threshold_.LinkSlider(*this, kThresholdSlider);
    threshold_.SetIntRange(0, 65535, 10);
    threshold_.SetIntValue(bird_.GetLongValue(LongValueId::PeakThreshold));

    duration_.LinkSlider(*this, kDurationSlider);
    duration_.SetIntRange(1, 3600, 10);
    // Integer division drops a part of a second: 2500 ms is shown as 2.
    duration_.SetIntValue(bird_.GetLongValue(LongValueId::PeakRecordDuration) /
                          kMillisecondsPerSecond);

    comparator_.LinkSlider(*this, kComparatorSlider);
    comparator_.SetIntRange(0, 50000, 10);
    comparator_.SetIntValue(bird_.GetLongValue(LongValueId::PeakComparator));

    gain_.LinkSlider(*this, kGainSlider);
    gain_.SetRealRange(0.5, 50.0, 10, "%.6f");
    gain_.SetRealValue(static_cast<double>(bird_.GetFloatValue(FloatValueId::PeakGain)));

    cutOff_.LinkSlider(*this, kCutOffSlider);
    cutOff_.SetIntRange(0, 60000, 10);
    cutOff_.SetIntValue(bird_.GetLongValue(LongValueId::RecordingCutOff));

    counterTrigger_.LinkSlider(*this, kCounterTriggerSlider);
    counterTrigger_.SetIntRange(0, 1000000, 30);
    counterTrigger_.SetIntValue(bird_.GetLongValue(LongValueId::PeakCounterTrigger));

    highPass_.SetCheck(bird_.GetLongValue(LongValueId::HighPassFilter) != 0);
    return true;
}

}  // namespace warblex
