#pragma once

#include <string>

#include "modules/common/stream_module.h"
#include "modules/jack/jack_capture.h"
#include "modules/jack/jack_device.h"
#include "modules/jack/jack_player.h"

namespace jackmod {

// The module's state: the audio ports of the JACK server that runs when the module starts,
// their captures and players. Used only from the host's control thread, one call at a time.
class JackModule : public module_common::StreamModule<JackDevice, JackCapture, JackPlayer> {
  public:
    static JackModule& Instance();

    // Lists the server's audio ports; always IoOk (without a server the lists stay empty and
    // the status says so).
    IoResult Init() override;
    void Term() override;
    std::string StatusText() const override { return status_; }

  private:
    std::string status_;
};

}  // namespace jackmod
