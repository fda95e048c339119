/*
 * Lets the user pick a module, one of its devices and one of that device's formats, for either the
 * input or the output of a bird. The three lists depend on each other from left to right: current_
 * decides the devices, and the selected device decides the formats. Refill rebuilds all of them
 * from the stored selection, while the change handlers store a choice and refill the list after
 * it. List items carry the index of what they show as item data, and all lookups go through that
 * index.
 */
#include "sheets/device_page.h"

#include <utility>

#include "birds/bird.h"
#include "iomodule/device_selection.h"
#include "iomodule/io_device.h"
#include "iomodule/io_format_ref.h"
#include "iomodule/io_module.h"
#include "iomodule/io_module_catalogue.h"

namespace warblex {

namespace {

// The input list's texts of the kinds it offers.
const char* InputKindText(int32_t kind) {
    // Both PCM kinds share one text. Offered lets only the kinds up to IoKindProprietary into the
    // input list, so that is the one left for the default case there.
    switch (kind) {
        case IoKindUnknown:
            return "unknown";
        case IoKindInterleavedPcm:
        case IoKindPcm:
            return "pcm";
        default:
            return "Proprietary";
    }
}

}  // namespace

// The direction picks the half of the bird's settings that the page edits, and later which devices
// and formats are listed. The handlers are registered here, but the lists are bound only in
// OnInitDialog.
DevicePage::DevicePage(dialogs::DialogTemplate pageTemplate, dialogs::DialogServices& services,
                       Bird& bird, IoModuleCatalogue& catalogue, Direction direction)
    : BirdPage(std::move(pageTemplate), services, bird),
      direction_(direction),
      catalogue_(catalogue),
      selection_(direction == Direction::Input ? bird.Settings().Input()
                                               : bird.Settings().Output()) {
    using dialogs::Notification;
    // A module chosen becomes current, its devices are enumerated again and it is stored; the
    // device list is refilled with nothing selected.
    OnChange(kModuleList, Notification::SelectionChange, [this] {
        const int item = modules_.GetCurSel();
        current_ = item >= 0 ? catalogue_.ModuleAt(static_cast<int32_t>(modules_.GetItemData(item)))
                             : nullptr;
        if (current_ == nullptr)
            return;
        // Must come before FillDevices, which reads the device count and the devices from the
        // module.
        current_->EnumerateDevices();
        selection_.SetModule(current_);
        // Keeps the list's own notifications, raised during the refill, from being taken for
        // choices of the user.
        const Loading loading(*this);
        FillDevices();
    });
    // A device chosen is stored with its first format (none for an item that yields no
    // device); the format list is refilled with nothing selected.
    OnChange(kDeviceList, Notification::SelectionChange, [this] {
        if (current_ != nullptr)
            selection_.SetDevice(SelectedDevice());
        const Loading loading(*this);
        FillFormats();
    });
    // A format chosen on a selected device is stored with all its channels.
    OnChange(kFormatList, Notification::SelectionChange, [this] {
        IoFormatRef format;
        if (current_ != nullptr && SelectedFormat(format))
            format.FillSelection(selection_.format);
        // Called even when no format was stored above.
        FormatChosen();
    });
    OnChange(kClearButton, Notification::Clicked, [this] {
        // Cleared before Refill, which reads the selection to decide what to select.
        selection_.Clear();
        current_ = nullptr;
        Refill();
    });
}

bool DevicePage::OnInitDialog() {
    modules_.SubclassDlgItem(kModuleList, *this);
    devices_.SubclassDlgItem(kDeviceList, *this);
    formats_.SubclassDlgItem(kFormatList, *this);
    // Refill touches all three lists, so they have to be bound first.
    Refill();
    return true;
}

// The order matters, as each step reads what the one before left: SelectStoredModule sets current_
// for FillDevices, and the item chosen by SelectStoredDevice is the device whose formats
// FillFormats lists. Nothing here writes to the selection, so a stored module that is not found
// stays stored.
void DevicePage::Refill() {
    const Loading loading(*this);
    FillModules();
    SelectStoredModule();
    FillDevices();
    SelectStoredDevice();
    FillFormats();
    SelectStoredFormat();
}

void DevicePage::FillModules() {
    modules_.ResetContent();
    for (int32_t index = 0; index < catalogue_.ModuleCount(); ++index) {
        const IoModule* module = catalogue_.ModuleAt(index);
        const int item = modules_.AddString(module->NameText(true));
        modules_.SetItemData(item, static_cast<uintptr_t>(index));
    }
}

void DevicePage::SelectStoredModule() {
    // Dropped first, so that when no module matches, the device and format lists come out empty.
    current_ = nullptr;
    for (int item = 0; item < modules_.GetCount(); ++item) {
        IoModule* module = catalogue_.ModuleAt(static_cast<int32_t>(modules_.GetItemData(item)));
        if (module != nullptr && module->Id() == selection_.moduleId) {
            current_ = module;
            current_->EnumerateDevices();
            modules_.SetCurSel(item);
            return;
        }
    }
}

void DevicePage::FillDevices() {
    devices_.ResetContent();
    if (current_ == nullptr)
        return;
    const int32_t count = direction_ == Direction::Input ? current_->InputDeviceCount()
                                                         : current_->OutputDeviceCount();
    for (int32_t index = 0; index < count; ++index) {
        // An index that yields no device is skipped, so positions and indices can part: if device
        // 1 of 0 to 2 is missing, items 0 and 1 carry the data 0 and 2.
        if (const IoDevice* device = DeviceAt(index)) {
            const int item = devices_.AddString(device->Name());
            devices_.SetItemData(item, static_cast<uintptr_t>(index));
        }
    }
}

// Without a match nothing is selected, and FillFormats then leaves its list empty.
void DevicePage::SelectStoredDevice() {
    for (int item = 0; item < devices_.GetCount(); ++item) {
        const IoDevice* device = DeviceAt(static_cast<int>(devices_.GetItemData(item)));
        if (device != nullptr && device->Id() == selection_.deviceId) {
            devices_.SetCurSel(item);
            return;
        }
    }
}

void DevicePage::FillFormats() {
    // Emptied before the device is checked, so no formats of an earlier device remain when there
    // is none now.
    formats_.ResetContent();
    const IoDevice* device = current_ != nullptr ? SelectedDevice() : nullptr;
    if (device == nullptr)
        return;
    for (int32_t index = 0; index < device->FormatCount(); ++index) {
        IoFormatRef format;
        if (device->GetFormat(index, format) && Offered(format)) {
            const int item = formats_.AddString(EntryText(format));
            formats_.SetItemData(item, static_cast<uintptr_t>(index));
        }
    }
}

void DevicePage::SelectStoredFormat() {
    const IoDevice* device = current_ != nullptr ? SelectedDevice() : nullptr;
    IoFormatRef stored;
    // The stored format is first resolved to its index on this device, since the items hold only
    // indices. A format that resolves but is not offered matches no item and stays unselected.
    if (device == nullptr || !device->ResolveFormat(selection_.format, stored))
        return;
    for (int item = 0; item < formats_.GetCount(); ++item) {
        if (formats_.GetItemData(item) == static_cast<uintptr_t>(stored.formatIndex)) {
            formats_.SetCurSel(item);
            return;
        }
    }
}

IoDevice* DevicePage::SelectedDevice() const {
    // A negative item means that nothing is selected.
    const int item = devices_.GetCurSel();
    return item >= 0 ? DeviceAt(static_cast<int>(devices_.GetItemData(item))) : nullptr;
}

bool DevicePage::SelectedFormat(IoFormatRef& format) const {
    const IoDevice* device = SelectedDevice();
    const int item = formats_.GetCurSel();
    // `format` is meaningful only when this answers true; without a device or an item it is not
    // filled in at all.
    return device != nullptr && item >= 0 &&
           device->GetFormat(static_cast<int32_t>(formats_.GetItemData(item)), format);
}

IoDevice* DevicePage::DeviceAt(int index) const {
    // This check also covers SelectedDevice and SelectedFormat, which can therefore be called with
    // no current module.
    if (current_ == nullptr)
        return nullptr;
    return direction_ == Direction::Input ? current_->InputDeviceAt(index)
                                          : current_->OutputDeviceAt(index);
}

bool DevicePage::Offered(const IoFormatRef& format) const {
    const IoFormatInfo& info = format.format;
    if (direction_ == Direction::Output)
        return info.kind == IoKindFile;
    // The range test relies on the numeric order of the kinds. A 16-bit format with a maximum of
    // 48000 is listed only with the any-rate flag; one with exactly 44100 needs no flag.
    return info.kind >= IoKindUnknown && info.kind <= IoKindProprietary &&
           info.bitsPerSample == 16 &&
           ((info.flags & IoFormatFlagAnyRate) != 0 || info.maxSampleRate == 44100);
}

std::string DevicePage::EntryText(const IoFormatRef& format) const {
    if (direction_ == Direction::Output)
        return format.Name();
    // A PCM format named "Stereo" would read "pcm - Stereo".
    return std::string(InputKindText(format.format.kind)) + " - " + format.Name();
}

}  // namespace warblex
