/*
 * Builds the page on which a bird's display modes, visualization kind and samples per pixel are
 * chosen, and keeps it in step with the bird's long settings. The constructor registers one
 * handler per control, and each handler writes its setting straight to the bird. OnInitDialog goes
 * the other way: it attaches the member controls to the window, then shows the stored values under
 * a Loading guard. Both directions rely on the radio button ids running consecutively with the
 * mode numbers.
 */
#include "sheets/displays_page.h"

#include "birds/bird.h"

namespace warblex {

using dialogs::kNoControlId;
using dialogs::Notification;

namespace {

dialogs::DialogTemplate DisplaysTemplate() {
    using Page = CWB_PPAGE_Displays;
    // The literal ids 241 to 243 and 245 to 247 are the buttons between the named ends of the two
    // ranges. Their order must match the modes, since the handlers and CheckMode convert between
    // id and mode by arithmetic. startsGroup separates the three sets of radio buttons, so
    // choosing in one leaves the others alone.
    return PageTemplate(
        "Display",
        {
            GroupBoxAt("When Monitoring", {5, 5, 155, 63}),
            RadioButtonAt(Page::kMonitoringNone, "None", {13, 18, 33, 10}, /*startsGroup=*/true),
            RadioButtonAt(241, "Visualization With Statistics and Variables", {13, 29, 146, 10}),
            RadioButtonAt(242, "Visualization With Statistics", {13, 40, 101, 10}),
            RadioButtonAt(243, "Visualization only", {13, 51, 95, 10}),
            GroupBoxAt("When Recording", {5, 75, 155, 63}),
            RadioButtonAt(Page::kRecordingNone, "None", {13, 88, 33, 10}, /*startsGroup=*/true),
            RadioButtonAt(245, "Visualization With Statistics and Variables", {13, 99, 146, 10}),
            RadioButtonAt(246, "Visualization With Statistics", {13, 110, 101, 10}),
            RadioButtonAt(247, "Visualization only", {13, 121, 95, 10}),
            GroupBoxAt("Visualization", {165, 5, 130, 75}),
            RadioButtonAt(Page::kScrollingWaveform, "Scrolling waveform", {170, 20, 75, 10},
                          /*startsGroup=*/true),
            RadioButtonAt(Page::kWaveformPlot, "Waveform plot", {170, 30, 62, 10}),
            TextAt("Samples Per Pixel", {170, 45, 57, 8}),
            TrackbarAt(Page::kSamplesPerPixelSlider, {170, 55, 80, 17}),
            EditAt(Page::kSamplesPerPixelEdit, {255, 55, 35, 15}),
        });
}

}  // namespace

CWB_PPAGE_Displays::CWB_PPAGE_Displays(dialogs::DialogServices& services, Bird& bird)
    : BirdPage(DisplaysTemplate(), services, bird) {
    // The stored mode is the button's distance from the first id: 242 - 240 stores mode 2. The id
    // is captured by value because the handler runs long after the loop variable is gone.
    for (int id = kMonitoringNone; id <= kMonitoringLast; ++id) {
        OnChange(id, Notification::Clicked, [this, id] {
            bird_.SetLongValue(LongValueId::DisplayWhenMonitoring, id - kMonitoringNone);
        });
    }
    for (int id = kRecordingNone; id <= kRecordingLast; ++id) {
        OnChange(id, Notification::Clicked, [this, id] {
            bird_.SetLongValue(LongValueId::DisplayWhenRecording, id - kRecordingNone);
        });
    }
    OnChange(kScrollingWaveform, Notification::Clicked, [this] {
        bird_.SetLongValue(LongValueId::Visualization, VisualizationKind::ScrollingWaveform);
    });
    OnChange(kWaveformPlot, Notification::Clicked, [this] {
        bird_.SetLongValue(LongValueId::Visualization, VisualizationKind::WaveformPlot);
    });
    OnChange(kSamplesPerPixelEdit, Notification::EditChange, [this] {
        bird_.SetLongValue(LongValueId::SamplesPerPixel,
                           dialogs::ReadInteger(samplesPerPixel_.GetWindowText()));
    });
}

bool CWB_PPAGE_Displays::OnInitDialog() {
    samplesPerPixel_.SubclassDlgItem(kSamplesPerPixelEdit, *this);
    samplesPerPixelSlider_.SubclassDlgItem(kSamplesPerPixelSlider, *this);

    // Held until the function returns, so the writes to the controls below count as loading and
    // not as the user's choices.
    const Loading loading(*this);
    CheckMode(kMonitoringNone, kMonitoringLast,
              bird_.GetLongValue(LongValueId::DisplayWhenMonitoring));
    CheckMode(kRecordingNone, kRecordingLast,
              bird_.GetLongValue(LongValueId::DisplayWhenRecording));
    const int32_t kind = bird_.GetLongValue(LongValueId::Visualization);
    // The kind is compared with named constants, not computed from the id. A stored value that is
    // neither of the two leaves both buttons unchecked.
    CheckRadioButton(kScrollingWaveform, kWaveformPlot,
                     kind == VisualizationKind::ScrollingWaveform ? kScrollingWaveform
                     : kind == VisualizationKind::WaveformPlot    ? kWaveformPlot
                                                                  : kNoControlId);
    samplesPerPixel_.LinkSlider(*this, kSamplesPerPixelSlider);
    samplesPerPixel_.SetIntRange(1, 6000, 10);
    samplesPerPixel_.SetIntValue(bird_.GetLongValue(LongValueId::SamplesPerPixel));
    return true;
}

void CWB_PPAGE_Displays::CheckMode(int first, int last, int32_t mode) {
    // A stored mode outside the buttons' range checks none of them (and, compared before the
    // sum is formed, cannot overflow the id).
    const bool listed = mode >= 0 && mode <= last - first;
    // With first 240 and last 243, mode 2 gives button 242, while mode 4 or -1 gives 239, which
    // lies outside the range.
    CheckRadioButton(first, last, listed ? first + mode : first - 1);
}

}  // namespace warblex
