#pragma once

#include <string>

#include "modules/alsa/alsa_capture.h"
#include "modules/alsa/alsa_device.h"
#include "modules/alsa/alsa_player.h"
#include "modules/common/stream_module.h"

namespace alsa {

// The module's state: the PCMs that ALSA's name hints list, their captures and players. Used
// only from the host's control thread, one call at a time.
class AlsaModule : public module_common::StreamModule<AlsaDevice, AlsaCapture, AlsaPlayer> {
  public:
    static AlsaModule& Instance();

    // Reads the ALSA configuration and lists its PCMs; always IoOk (a configuration that does
    // not load leaves the lists empty and says why in the status).
    IoResult Init() override;
    void Term() override;
    std::string StatusText() const override { return status_; }

  private:
    std::string status_;
};

}  // namespace alsa
