#pragma once

#include <string>

#include "dialogs/controls.h"

class IoDevice;
class IoFormatRef;
class IoModule;
class IoModuleCatalogue;
struct DeviceSelection;

namespace warblex {

// The module, device and format lists of the input and output pages, with the refill steps and
// the choices that both pages make on them. The module list shows the catalogue's modules by
// name and version (item data: the module's index in the catalogue), the device list the
// current module's input or output devices (item data: the device's index), the format list
// the selected device's formats the direction can use (item data: the format's index).
//
// An input lists formats of kind 0 to 3 with 16 bits per sample and either the any-rate flag or
// a maximum rate of 44100, as "<kind> - <name>"; an output lists formats of kind 4 (a file
// player) by name.
//
// The catalogue outlives the sheet; the current module is borrowed from it. The steps change no
// loading flag: the page sets its own around them.
class DeviceLists {
  public:
    enum class Direction { Input, Output };

    DeviceLists(Direction direction, IoModuleCatalogue& catalogue, DeviceSelection& selection);

    // Binds the three lists of `page`.
    void Bind(dialogs::Dialog& page, int moduleListId, int deviceListId, int formatListId);

    // The refill steps.
    void FillModules();
    // The first listed module whose identity is the stored one becomes current (its devices
    // enumerated again) and is selected; none otherwise.
    void SelectStoredModule();
    void FillDevices();
    void SelectStoredDevice();
    void FillFormats();
    void SelectStoredFormat();

    // The user chose a module: it becomes current, its devices are enumerated again and it is
    // stored in the selection; false (nothing else done) when no module is selected.
    bool ModuleChosen();
    // The user chose a device: with a current module, the device (none for an item that yields
    // none) is stored in the selection with its first format.
    void DeviceChosen();
    // The user chose a format: with a current module, a selected device and a readable format at
    // the item's index, the format (all its channels) is stored in the selection.
    void FormatChosen();
    // Clears the selection and drops the current module.
    void Clear();

    IoModule* CurrentModule() const { return current_; }
    // The device of the device list's selected item, null when none.
    IoDevice* SelectedDevice() const;
    // The format of the format list's selected item on the selected device; false when there is
    // none or it cannot be read.
    bool SelectedFormat(IoFormatRef& format) const;

  private:
    IoDevice* DeviceAt(int index) const;
    bool Offered(const IoFormatRef& format) const;
    std::string EntryText(const IoFormatRef& format) const;

    Direction direction_;
    IoModuleCatalogue& catalogue_;
    DeviceSelection& selection_;
    IoModule* current_ = nullptr;
    dialogs::ComboBox modules_;
    dialogs::ListBox devices_;
    dialogs::ListBox formats_;
};

}  // namespace warblex
