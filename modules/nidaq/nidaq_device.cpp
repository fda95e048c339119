/*
 * Turns a saved task and its offered channels into the descriptor the host reads. The constructor
 * splits the channels into two lists that share one index, names in one and task positions in the
 * other, and then fills the descriptor. After that nothing here changes the object; the remaining
 * methods just look things up.
 */
#include "modules/nidaq/nidaq_device.h"

#include <algorithm>
#include <cstring>

#include "modules/common/device_info.h"
#include "modules/common/module_base.h"
#include "modules/nidaq/module_identity.h"

namespace nidaq {
NidaqDevice::NidaqDevice(std::string taskName, int direction, const DaqDevice& daqDevice,
                         std::vector<Channel> channels, size_t taskChannelCount)
    : taskName_(std::move(taskName)),
      direction_(direction),
      daqDevice_(daqDevice),
      taskChannelCount_(taskChannelCount),
      info_(std::make_unique<IoDeviceInfo>()) {
    for (Channel& channel : channels) {
        channelNames_.push_back(std::move(channel.name));
        taskIndexes_.push_back(channel.taskIndex);
    }
    displayName_ = daqDevice_.name + "_" + taskName_;
    if (daqDevice_.simulated)
        displayName_ += " (simulated)";
    // Has to come last, as it reads the display name and the channel names set above.
    BuildInfo();
}

int NidaqDevice::TaskIndexOf(int channel) const {
    // When a task's channels 0 and 2 are offered, index 1 gives 2, while index 2 is past the end
    // and gives -1.
    if (channel < 0 || static_cast<size_t>(channel) >= taskIndexes_.size())
        return -1;
    return static_cast<int>(taskIndexes_[static_cast<size_t>(channel)]);
}

bool NidaqDevice::HasDeviceId(const uint8_t* deviceId) const {
    return std::memcmp(info_->deviceId, deviceId, IoDeviceIdSize) == 0;
}

void NidaqDevice::BuildInfo() {
    IoDeviceInfo& info = *info_;
    // Cleared first so that whatever is not filled in below reads as zero.
    std::memset(&info, 0, sizeof info);
    // The identity begins with the DAQ device's name and hashes the module, device and task.
    const module_common::DeviceIdBytes id =
        module_common::HashedDeviceId(daqDevice_.name, {kModuleId, daqDevice_.name, taskName_});
    std::memcpy(info.deviceId, id.data(), id.size());
    info.formatCount = 1;
    module_common::CopyText(info.name, sizeof info.name, displayName_);
    if (direction_ == IoDirectionInput)
        module_common::FillInputFormat(info.formats[0], IoKindPcm, channelNames_, "44100hz pcm");
    else
        module_common::FillPlayerFormat(info.formats[0]);
}

}  // namespace nidaq
