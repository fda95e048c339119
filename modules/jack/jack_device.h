#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "iomodule/io_module_interface.h"

namespace jackmod {

// One JACK audio port offered to the host: a port that gives audio (a capture port, or another
// program's output) as a one-channel input device, a port that takes audio (a playback port, or
// another program's input) as a file-playing output device.
class JackDevice {
  public:
    // `usable`: the server runs at 44100 Hz; otherwise the device is offered without formats.
    JackDevice(std::string portName, int direction, bool usable);
    JackDevice(const JackDevice&) = delete;
    JackDevice& operator=(const JackDevice&) = delete;

    const std::string& PortName() const { return portName_; }
    int Direction() const { return direction_; }
    const IoDeviceInfo& Info() const { return *info_; }
    bool HasDeviceId(const uint8_t* deviceId) const;

  private:
    std::string portName_;
    int direction_;
    std::unique_ptr<IoDeviceInfo> info_;  // 86 KB, so on the heap
};

}  // namespace jackmod
