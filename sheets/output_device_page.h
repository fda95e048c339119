#pragma once

#include "dialogs/value_edit.h"
#include "sheets/bird_page.h"
#include "sheets/device_page.h"

namespace warblex {

// "Output Selection": the IO module, output device and file-player format a bird plays its
// sound through, stored in the bird's output selection, and the sound file, panning and gain,
// stored as the bird's settings (which an open output takes at once).
class CWB_PPAGE_OutputDevice : public DevicePage {
  public:
    enum : int {
        kPanLeft = 234,
        kPanCenter = 235,
        kPanRight = 238,
        kGainSlider = 239,
        kGainEdit = 240,  // hundredths of a decibel, -10000 (silence) to 0
        kSoundFileButton = 244,
        kSoundFileLabel = 245,
    };
    static constexpr const char* kSoundFileFilter = "WAV Files (*.wav)|*.wav|All Files (*.*)|*.*||";

    CWB_PPAGE_OutputDevice(dialogs::DialogServices& services, Bird& bird,
                           IoModuleCatalogue& catalogue);

  protected:
    bool OnInitDialog() override;

  private:
    // The lists' steps, then panning, gain and sound file as stored.
    void Refill() override;

  private:
    void ChooseSoundFile();

    dialogs::CwbValueEdit gain_;
    dialogs::CwbValueSlider gainSlider_;
};

}  // namespace warblex
