/*
 * Adds a channel list to the module, device and format lists of DevicePage for a bird's input. The
 * channels depend on the selected format, so they are rebuilt after each refill of the base lists
 * and whenever a format is chosen. An item's position in the list doubles as its channel number,
 * both when a choice is stored and when the stored channel is shown again.
 */
#include "sheets/input_device_page.h"

#include "birds/bird.h"
#include "iomodule/io_format_ref.h"

namespace warblex {

using dialogs::Notification;

namespace {

dialogs::DialogTemplate InputDeviceTemplate() {
    using Page = CWB_PPAGE_InputDevice;
    return PageTemplate("Input Selection",
                        {
                            TextAt("IO Module:", {5, 5, 36, 8}),
                            DropDownListAt(Page::kModuleList, {5, 15, 140, 50}),
                            PushButtonAt(Page::kConfigureButton, "Configure", {149, 15, 35, 14},
                                         /*disabled=*/true),
                            PushButtonAt(Page::kClearButton, "Clear Selections", {190, 15, 56, 14}),
                            TextAt("Device:", {5, 35, 26, 8}),
                            ListBoxAt(Page::kDeviceList, {5, 45, 140, 95}),
                            TextAt("Format:", {155, 35, 24, 8}),
                            ListBoxAt(Page::kFormatList, {155, 45, 140, 69}),
                            TextAt("Channel selection:", {155, 117, 59, 8}),
                            DropDownListAt(Page::kChannelList, {155, 127, 140, 50},
                                           /*disabled=*/true),
                        });
}

}  // namespace

CWB_PPAGE_InputDevice::CWB_PPAGE_InputDevice(dialogs::DialogServices& services, Bird& bird,
                                             IoModuleCatalogue& catalogue)
    : DevicePage(InputDeviceTemplate(), services, bird, catalogue, Direction::Input) {
    // The channel goes straight into the selection, without SetLongValue.
    OnChange(kChannelList, Notification::SelectionChange, [this] {
        // No selection is reported as -1, which the cast would turn into channel 65535, hence the
        // test before storing.
        const int item = channels_.GetCurSel();
        if (item >= 0)
            bird_.Settings().Input().channel = static_cast<uint16_t>(item);
    });
}

bool CWB_PPAGE_InputDevice::OnInitDialog() {
    // The channel list must be attached before the base call, because that call refills the page
    // and so reaches FillChannels through the virtual Refill.
    channels_.SubclassDlgItem(kChannelList, *this);
    return DevicePage::OnInitDialog();
}

void CWB_PPAGE_InputDevice::Refill() {
    // The base step comes first, since FillChannels asks for the selected format, which exists
    // only once the format list is filled and its stored item selected.
    DevicePage::Refill();
    const Loading loading(*this);
    FillChannels();
    SelectStoredChannel();
}

void CWB_PPAGE_InputDevice::FormatChosen() {
    const Loading loading(*this);
    FillChannels();
}

void CWB_PPAGE_InputDevice::FillChannels() {
    channels_.ResetContent();
    // The list starts out empty and disabled, and stays so when there is no module or no readable
    // format.
    channels_.EnableWindow(false);
    IoFormatRef format;
    if (CurrentModule() == nullptr || !SelectedFormat(format))
        return;
    // The format itself ends the loop by rejecting the first number past its channels. Counting up
    // from 0 is what makes position and channel number agree.
    for (int32_t channel = 0; format.IsValidChannel(channel); ++channel) {
        std::string name;
        format.ChannelName(channel, name);
        const int item = channels_.AddString(name);
        channels_.SetItemData(item, static_cast<uintptr_t>(channel));
    }
    channels_.SetCurSel(0);
    // A format with one channel shows it selected but leaves the list disabled, as there is
    // nothing to choose.
    channels_.EnableWindow(format.format.channelCount > 1);
}

void CWB_PPAGE_InputDevice::SelectStoredChannel() {
    const uint16_t stored = bird_.Settings().Input().channel;
    // A stored channel the format lacks is passed over: with a stored 1 and a single item, item 0
    // stays selected from FillChannels and the stored value is not altered.
    if (stored < channels_.GetCount())
        channels_.SetCurSel(stored);
}

}  // namespace warblex
