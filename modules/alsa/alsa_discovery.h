#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modules/alsa/alsa_device.h"

namespace alsa {

// What discovery found: every capture PCM as an input device and every playback PCM as an
// output device, as ALSA's name hints list them, and a line for users about the result.
struct DeviceLists {
    std::vector<std::unique_ptr<AlsaDevice>> inputDevices;
    std::vector<std::unique_ptr<AlsaDevice>> outputDevices;
    std::string status;
};

// Reads ALSA's configuration and lists its PCMs. A configuration that does not load gives no
// device and a status that says why (ALSA's own message). Each capture PCM is opened once to
// learn whether it gives 44100 Hz 16-bit frames and with how many channels; one that cannot
// (or cannot be opened now) is listed without formats.
DeviceLists DiscoverDevices();

// The channels a capture PCM is opened with: a fixed count as it is; of a range, 2 when it
// holds 2 (a stereo pair the birds of both sides share), else 1 when it holds 1, else its
// smallest count.
unsigned ChooseChannels(unsigned minimum, unsigned maximum);

}  // namespace alsa
