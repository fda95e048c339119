#pragma once

#include <cstdint>
#include <string>

#include "host/session.h"
#include "host/session_error.h"
#include "iomodule/io_format_ref.h"

class IoDevice;
class IoModule;
class IoModuleCatalogue;
struct DeviceSelection;

namespace warblex::host {

// A session's input or output found in the catalogue.
struct ResolvedDevice {
    IoModule* module = nullptr;
    IoDevice* device = nullptr;
    IoFormatRef format;
    uint16_t channel = 0;  // inputs only

    // Stores the choice in a bird's selection the way the selection pages do: module, device,
    // format with all its channels, and the channel.
    void ApplyTo(DeviceSelection& selection) const;
};

// Finds the module (by name or moduleId), the device (by name or base64 DeviceId), the format
// (by index or name; default 0) and, for an input, the channel (by index or name; default 0)
// that `choice` names, and checks that the result passes the selection's validation. False
// with `error` (line and key of the part that is wrong, and what there is instead) otherwise.
// `key` is "input" or "output".
bool ResolveDevice(const IoModuleCatalogue& catalogue, const DeviceChoice& choice, bool isInput,
                   const std::string& key, ResolvedDevice& resolved, SessionError& error);

}  // namespace warblex::host
