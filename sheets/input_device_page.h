#pragma once

#include "dialogs/controls.h"
#include "sheets/device_page.h"

namespace warblex {

// "Input Selection": the IO module, input device, format and channel a bird listens to, stored
// in the bird's input selection as the user chooses them.
class CWB_PPAGE_InputDevice : public DevicePage {
  public:
    enum : int { kChannelList = 242 };

    CWB_PPAGE_InputDevice(dialogs::DialogServices& services, Bird& bird,
                          IoModuleCatalogue& catalogue);

  protected:
    bool OnInitDialog() override;
    // The lists' steps, then the channels of the selected format and the stored channel.
    void Refill() override;
    // Refills the channels (item 0 selected, the stored channel not looked at).
    void FormatChosen() override;

  private:
    void FillChannels();
    void SelectStoredChannel();

    dialogs::ComboBox channels_;
};

}  // namespace warblex
