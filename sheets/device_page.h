#pragma once

#include <string>

#include "dialogs/controls.h"
#include "sheets/bird_page.h"

class IoDevice;
class IoFormatRef;
class IoModule;
class IoModuleCatalogue;
struct DeviceSelection;

namespace warblex {

// What the input and output selection pages share: the module, device and format lists, their
// refill steps and the user's choices on them, and the Clear Selections button. The module list
// shows the catalogue's modules by name and version (item data: the module's index in the
// catalogue), the device list the current module's input or output devices (item data: the
// device's index), the format list the selected device's formats the direction can use (item
// data: the format's index).
//
// An input lists formats of kind 0 to 3 with 16 bits per sample and either the any-rate flag or
// a maximum rate of 44100, as "<kind> - <name>"; an output lists formats of kind 4 (a file
// player) by name.
//
// The catalogue outlives the sheet; the current module is borrowed from it.
class DevicePage : public BirdPage {
  public:
    enum : int {
        kModuleList = 241,
        kDeviceList = 243,
        kConfigureButton = 246,  // never enabled
        kClearButton = 247,
        kFormatList = 1013,
    };

  protected:
    enum class Direction { Input, Output };

    DevicePage(dialogs::DialogTemplate pageTemplate, dialogs::DialogServices& services, Bird& bird,
               IoModuleCatalogue& catalogue, Direction direction);

    // Binds the lists and refills the page.
    bool OnInitDialog() override;
    // The refill steps of the lists, with loading set: modules, the stored module (made current,
    // its devices enumerated again), devices, the stored device, formats, the stored format. A
    // page adds its own steps after these.
    virtual void Refill();
    // Runs after the user chose a format (stored already, when it could be); nothing here.
    virtual void FormatChosen() {}

    IoModule* CurrentModule() const { return current_; }
    // The format of the format list's selected item on the selected device; false when there is
    // none or it cannot be read.
    bool SelectedFormat(IoFormatRef& format) const;

  private:
    void FillModules();
    void SelectStoredModule();
    void FillDevices();
    void SelectStoredDevice();
    void FillFormats();
    void SelectStoredFormat();
    // The device of the device list's selected item, null when none.
    IoDevice* SelectedDevice() const;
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
