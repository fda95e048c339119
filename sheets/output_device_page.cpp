/*
 * Extends the shared module, device and format lists with the sound file, gain and panning of a
 * bird's output. These three are ordinary bird settings, written by the handlers as the user
 * changes them. Refill shows them again after the base class has refilled its lists, so they are
 * reloaded from the bird each time the page is refilled, not just when it opens. PanButton
 * translates a stored pan value into the radio button to check.
 */
#include "sheets/output_device_page.h"

#include "birds/bird.h"
#include "dialogs/dialog_services.h"

namespace warblex {

using dialogs::kNoControlId;
using dialogs::Notification;

namespace {

dialogs::DialogTemplate OutputDeviceTemplate() {
    using Page = CWB_PPAGE_OutputDevice;
    return PageTemplate("Output Selection",
                        {
                            TextAt("IO Module:", {5, 1, 36, 8}),
                            DropDownListAt(Page::kModuleList, {5, 11, 140, 50}),
                            PushButtonAt(Page::kConfigureButton, "Configure", {149, 10, 35, 14},
                                         /*disabled=*/true),
                            PushButtonAt(Page::kClearButton, "Clear Selections", {190, 10, 56, 14}),
                            TextAt("Device:", {5, 27, 26, 8}),
                            ListBoxAt(Page::kDeviceList, {5, 37, 140, 35}),
                            TextAt("Format:", {155, 27, 24, 8}),
                            ListBoxAt(Page::kFormatList, {155, 37, 140, 35}),
                            GroupBoxAt("File Selection", {5, 76, 290, 28}),
                            SunkenLabelAt(Page::kSoundFileLabel,
                                          "Current File Will Be Displayed Here", {10, 87, 268, 14}),
                            PushButtonAt(Page::kSoundFileButton, "...", {280, 87, 11, 14}),
                            GroupBoxAt("Gain (-10000 = silence)", {5, 109, 141, 35}),
                            TrackbarAt(Page::kGainSlider, {8, 120, 96, 20}),
                            EditAt(Page::kGainEdit, {106, 120, 35, 15}),
                            GroupBoxAt("Panning", {150, 109, 145, 35}),
                            RadioButtonAt(Page::kPanLeft, "Left", {155, 124, 28, 10}),
                            RadioButtonAt(Page::kPanCenter, "Center", {203, 124, 37, 10}),
                            RadioButtonAt(Page::kPanRight, "Right", {260, 124, 33, 10}),
                        });
}

// The radio button of a stored pan value (0 left, 1 right, 2 centre); none for any other.
int PanButton(int32_t pan) {
    // A switch is needed because the ids do not follow the stored values: 0 maps to 234, 1 to 238
    // and 2 to 235, so adding the value to the first id would pick the wrong button.
    switch (pan) {
        case IoPanLeft:
            return CWB_PPAGE_OutputDevice::kPanLeft;
        case IoPanRight:
            return CWB_PPAGE_OutputDevice::kPanRight;
        case IoPanCentre:
            return CWB_PPAGE_OutputDevice::kPanCenter;
        default:
            return kNoControlId;
    }
}

}  // namespace

CWB_PPAGE_OutputDevice::CWB_PPAGE_OutputDevice(dialogs::DialogServices& services, Bird& bird,
                                               IoModuleCatalogue& catalogue)
    : DevicePage(OutputDeviceTemplate(), services, bird, catalogue, Direction::Output) {
    OnChange(kPanLeft, Notification::Clicked,
             [this] { bird_.SetLongValue(LongValueId::OutputPan, IoPanLeft); });
    OnChange(kPanCenter, Notification::Clicked,
             [this] { bird_.SetLongValue(LongValueId::OutputPan, IoPanCentre); });
    OnChange(kPanRight, Notification::Clicked,
             [this] { bird_.SetLongValue(LongValueId::OutputPan, IoPanRight); });
    OnChange(kGainEdit, Notification::EditChange, [this] {
        // The edit's whole text is converted and stored on each change, so intermediate values
        // reach the bird while the user is still typing.
        bird_.SetLongValue(LongValueId::OutputVolume, dialogs::ReadInteger(gain_.GetWindowText()));
    });
    OnChange(kSoundFileButton, Notification::Clicked, [this] { ChooseSoundFile(); });
}

bool CWB_PPAGE_OutputDevice::OnInitDialog() {
    // The gain controls are attached before the base call, because that call runs Refill, which
    // already sets the range and value of gain_.
    gain_.SubclassDlgItem(kGainEdit, *this);
    gainSlider_.SubclassDlgItem(kGainSlider, *this);
    return DevicePage::OnInitDialog();
}

void CWB_PPAGE_OutputDevice::Refill() {
    DevicePage::Refill();
    // The controls below are filled under this page's own guard, which lasts until the function
    // ends. Without it, setting the gain text would look like an edit by the user.
    const Loading loading(*this);
    // The range runs from 234 to 238 and so covers all three buttons, with Center at 235 inside
    // it. The template gives no radio button the ids 236 and 237. For an unknown pan value all
    // three end up unchecked.
    CheckRadioButton(kPanLeft, kPanRight, PanButton(bird_.GetLongValue(LongValueId::OutputPan)));
    gain_.LinkSlider(*this, kGainSlider);
    // The upper end is 0, so the page offers attenuation only and no amplification.
    gain_.SetIntRange(-10000, 0, 30);
    gain_.SetIntValue(bird_.GetLongValue(LongValueId::OutputVolume));
    gain_.Invalidate();
    // This also replaces the placeholder text that the label has from the template.
    SetDlgItemText(kSoundFileLabel, bird_.GetStringValue(StringValueId::OutputFilePath));
}

void CWB_PPAGE_OutputDevice::ChooseSoundFile() {
    dialogs::FileDialogRequest request;
    // The filter lists pairs of description and pattern separated by bars, with a double bar
    // marking the end; a new file type has to be added as a complete pair before that end.
    request.filter = kSoundFileFilter;
    const std::string path = Services().FileDialog(request);
    // An empty path means no file was chosen, so the stored file and its label are kept.
    if (path.empty())
        return;
    bird_.SetStringValue(StringValueId::OutputFilePath, path);
    // The label shows what the bird keeps, which is at most 511 characters of the path.
    SetDlgItemText(kSoundFileLabel, bird_.GetStringValue(StringValueId::OutputFilePath));
}

}  // namespace warblex
