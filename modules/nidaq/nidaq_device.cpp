#include "modules/nidaq/nidaq_device.h"

#include <algorithm>
#include <cstring>

#include "modules/nidaq/device_id.h"
#include "modules/nidaq/module_identity.h"

namespace nidaq {
namespace {

// Copies as much of `text` as fits with a terminator into a zero-filled field.
void CopyText(char* field, size_t fieldSize, std::string_view text) {
    size_t length = std::min(text.size(), fieldSize - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

constexpr int32_t kInputFlags = 0x20;
constexpr int32_t kOutputFlags = 0x01;

}  // namespace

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
    BuildInfo();
}

int NidaqDevice::TaskIndexOf(int channel) const {
    if (channel < 0 || static_cast<size_t>(channel) >= taskIndexes_.size())
        return -1;
    return static_cast<int>(taskIndexes_[static_cast<size_t>(channel)]);
}

bool NidaqDevice::HasDeviceId(const uint8_t* deviceId) const {
    return std::memcmp(info_->deviceId, deviceId, IoDeviceIdSize) == 0;
}

void NidaqDevice::BuildInfo() {
    IoDeviceInfo& info = *info_;
    std::memset(&info, 0, sizeof info);
    DeviceIdBytes id = MakeDeviceId(kModuleId, daqDevice_.name, taskName_);
    std::memcpy(info.deviceId, id.data(), id.size());
    info.formatCount = 1;
    CopyText(info.name, sizeof info.name, displayName_);

    IoFormatInfo& format = info.formats[0];
    format.bitsPerSample = 16;
    format.bytesPerSample = 2;
    format.maxSampleRate = kReportedRate;
    format.minSampleRate = kReportedRate;
    if (direction_ == IoDirectionInput) {
        format.flags = kInputFlags;
        format.kind = IoKindPcm;
        // The descriptor has room for 64 channel names; channels beyond them cannot be chosen.
        size_t listed = std::min<size_t>(channelNames_.size(), IoMaxChannels);
        format.channelCount = static_cast<uint16_t>(listed);
        for (size_t k = 0; k < listed; ++k) {
            CopyText(format.channelNames[k], IoChannelNameSize, channelNames_[k]);
        }
        CopyText(format.name, sizeof format.name, "44100hz pcm");
    } else {
        format.flags = kOutputFlags;
        format.kind = IoKindFile;
        CopyText(format.fileExtension, sizeof format.fileExtension, "wav");
        format.channelCount = 1;
        CopyText(format.name, sizeof format.name, "(file) 44100hz Mono wav player");
    }
}

}  // namespace nidaq
