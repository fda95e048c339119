/*
 * Fills in the description of one port once, at construction; afterwards it is just read. The id
 * is derived from the port name, so the same name gives the same id on the next listing.
 */
#include "modules/jack/jack_device.h"

#include <cstring>

#include "modules/common/device_info.h"
#include "modules/common/module_base.h"
#include "modules/jack/module_identity.h"

namespace jackmod {

JackDevice::JackDevice(std::string portName, int direction, bool usable)
    : portName_(std::move(portName)),
      direction_(direction),
      info_(std::make_unique<IoDeviceInfo>()) {
    std::memset(info_.get(), 0, sizeof(IoDeviceInfo));
    // A port's full name ("client:port") is what JACK keeps across restarts.
    const module_common::DeviceIdBytes id =
        module_common::HashedDeviceId(portName_, {kModuleId, portName_});
    std::memcpy(info_->deviceId, id.data(), id.size());
    module_common::CopyText(info_->name, IoDeviceNameSize, portName_);
    // Returning here leaves formatCount at the zero set by memset, which is how a device is
    // offered without formats.
    if (!usable)
        return;
    info_->formatCount = 1;
    if (direction_ == IoDirectionOutput)
        module_common::FillPlayerFormat(info_->formats[0]);
    else
        module_common::FillInputFormat(info_->formats[0], IoKindPcm, {"mono"}, "44100hz pcm mono");
}

// Compares IoDeviceIdSize bytes, so deviceId must point to at least that many.
bool JackDevice::HasDeviceId(const uint8_t* deviceId) const {
    return std::memcmp(info_->deviceId, deviceId, IoDeviceIdSize) == 0;
}

}  // namespace jackmod
