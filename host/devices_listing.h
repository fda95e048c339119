#pragma once

#include <ostream>

class IoModuleCatalogue;

namespace warblex::host {

// Every loaded module with its version and moduleId, what the module says of its state (the
// runtime it found, why it lists no devices), and its input and output devices with
// their DeviceIds (base64) and formats (index, kind, name, channels), as an indented table;
// then every file of the module folder that was rejected, with the reason.
void PrintDeviceTable(std::ostream& out, const IoModuleCatalogue& catalogue);

// The same as JSON:
// {"modules": [{"name", "version", "moduleId", "status", "inputs": [{"name", "deviceId", "formats":
//   [{"index", "kind", "kindText", "name", "channels": [names]}]}], "outputs": [same]}],
//  "rejected": [{"path", "reason"}]}
void WriteDevicesJson(std::ostream& out, const IoModuleCatalogue& catalogue);

}  // namespace warblex::host
