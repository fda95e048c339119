#pragma once

#include "dialogs/controls.h"
#include "sheets/bird_page.h"
#include "sheets/device_lists.h"

class IoModuleCatalogue;

namespace warblex {

// "Input Selection": the IO module, input device, format and channel a bird listens to, stored
// in the bird's input selection as the user chooses them.
class CWB_PPAGE_InputDevice : public BirdPage {
  public:
    enum : int {
        kModuleList = 241,
        kChannelList = 242,
        kDeviceList = 243,
        kConfigureButton = 246,  // never enabled
        kClearButton = 247,
        kFormatList = 1013,
    };

    CWB_PPAGE_InputDevice(dialogs::DialogServices& services, Bird& bird,
                          IoModuleCatalogue& catalogue);

  protected:
    bool OnInitDialog() override;

  private:
    // The refill steps, from the module list to the stored channel.
    void Refill();
    void FillChannels();
    void SelectStoredChannel();

    DeviceLists lists_;
    dialogs::ComboBox channels_;
};

}  // namespace warblex
