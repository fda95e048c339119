#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "iomodule/io_module_interface.h"

namespace alsa {

// One ALSA PCM offered to the host: a capture PCM as an input device, a playback PCM as a
// file-playing output device.
class AlsaDevice {
  public:
    // `channels`: the channels the PCM is opened with at 44100 Hz, 16 bits (for an input);
    // 0 when it cannot give that, and the device is offered without formats.
    AlsaDevice(std::string pcmName, int direction, unsigned channels);
    AlsaDevice(const AlsaDevice&) = delete;
    AlsaDevice& operator=(const AlsaDevice&) = delete;

    const std::string& PcmName() const { return pcmName_; }
    int Direction() const { return direction_; }
    // Channels read from the PCM on every frame (all of them, offered or not).
    unsigned Channels() const { return channels_; }
    const IoDeviceInfo& Info() const { return *info_; }
    bool HasDeviceId(const uint8_t* deviceId) const;

  private:
    void BuildInfo();

    std::string pcmName_;
    int direction_;
    unsigned channels_;
    std::unique_ptr<IoDeviceInfo> info_;  // 86 KB, so on the heap
};

// The card id a PCM name refers to ("CARD=<id>"), empty for a PCM of no card ("default").
std::string CardIdOf(const std::string& pcmName);

}  // namespace alsa
