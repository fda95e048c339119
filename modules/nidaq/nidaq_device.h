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
    // `channels` are the display names of the task's channels, in task order.
    NidaqDevice(std::string taskName, int direction, const DaqDevice& daqDevice,
                std::vector<std::string> channels);
    NidaqDevice(const NidaqDevice&) = delete;
    NidaqDevice& operator=(const NidaqDevice&) = delete;

    const std::string& TaskName() const { return taskName_; }
    int Direction() const { return direction_; }
    const DaqDevice& Daq() const { return daqDevice_; }
    const std::vector<std::string>& Channels() const { return channels_; }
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
    std::vector<std::string> channels_;
    std::string displayName_;
    std::unique_ptr<IoDeviceInfo> info_;  // 86 KB, so on the heap
};

}  // namespace nidaq
