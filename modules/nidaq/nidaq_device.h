#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iomodule/io_module_interface.h"
#include "modules/nidaq/daq_device.h"

namespace nidaq {

// One saved NI-DAQmx task offered to the host as an input or output device.
class NidaqDevice {
  public:
    // A channel the device offers: its display name and its place among all the channels of
    // the task (the task may hold channels that are not offered, and reads fill a slice of the
    // buffer for every channel of the task).
    struct Channel {
        std::string name;
        size_t taskIndex = 0;
    };

    // `channels` are the offered channels, in task order; the task has `taskChannelCount`.
    NidaqDevice(std::string taskName, int direction, const DaqDevice& daqDevice,
                std::vector<Channel> channels, size_t taskChannelCount);
    NidaqDevice(const NidaqDevice&) = delete;
    NidaqDevice& operator=(const NidaqDevice&) = delete;

    const std::string& TaskName() const { return taskName_; }
    int Direction() const { return direction_; }
    const DaqDevice& Daq() const { return daqDevice_; }
    // The display names of the offered channels; the host selects a channel by its index here.
    const std::vector<std::string>& Channels() const { return channelNames_; }
    // Every channel of the saved task, offered or not.
    size_t TaskChannelCount() const { return taskChannelCount_; }
    // The place in the task of offered channel `channel`; -1 when no channel has that index.
    int TaskIndexOf(int channel) const;
    // The display name before it is cut to the descriptor's 63 characters.
    const std::string& DisplayName() const { return displayName_; }
    // The descriptor handed to the host.
    const IoDeviceInfo& Info() const { return *info_; }
    bool HasDeviceId(const uint8_t* deviceId) const;

  private:
    void BuildInfo();

    std::string taskName_;
    int direction_;
    const DaqDevice& daqDevice_;
    std::vector<std::string> channelNames_;
    std::vector<size_t> taskIndexes_;
    size_t taskChannelCount_;
    std::string displayName_;
    std::unique_ptr<IoDeviceInfo> info_;  // 86 KB, so on the heap
};

}  // namespace nidaq
