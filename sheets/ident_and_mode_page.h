#pragma once

#include <string>
#include <vector>

#include "dialogs/value_edit.h"
#include "sheets/bird_page.h"

namespace warblex {

class BirdRegistry;

// "Identification and Mode": the bird's identity text and name, its mode bits, the master a
// slave follows and the pre-buffer length.
//
// The master list is filled once, when the page opens, with every other registered bird by
// name; each item carries that bird's identity text rather than the bird, so choosing the item
// of a bird destroyed since cannot reach it.
class CWB_PPAGE_IdentAndMode : public BirdPage {
  public:
    enum : int {
        kIdentityEdit = 204,
        kNameEdit = 205,
        kActiveCheck = 206,
        kMonitorOnlyCheck = 207,
        kDirectRecordingCheck = 208,
        kSlaveCheck = 229,
        kMasterList = 230,
        kPreBufferSlider = 254,
        kPreBufferEdit = 255,
    };
    static constexpr int kMaxPreBufferSamples = 5292000;  // 120 s at 44100 samples per second

    CWB_PPAGE_IdentAndMode(dialogs::DialogServices& services, Bird& bird, BirdRegistry& registry);

  protected:
    bool OnInitDialog() override;

  private:
    void FillMasterList();
    // Sets or clears `bit` of the stored mode as box `id` now shows, without telling listeners.
    void WriteModeBit(int id, int32_t bit);

    BirdRegistry& registry_;
    dialogs::Edit identity_;
    dialogs::Edit name_;
    dialogs::Button active_;
    dialogs::Button monitorOnly_;
    dialogs::Button directRecording_;
    dialogs::Button slave_;
    dialogs::ComboBox masters_;
    dialogs::CwbValueSlider preBufferSlider_;
    dialogs::CwbValueEdit preBuffer_;
    std::vector<std::string> masterIdentities_;  // the identity of each item of the master list
};

}  // namespace warblex
