#pragma once

#include <memory>
#include <vector>

#include "modules/nidaq/daq_device.h"
#include "modules/nidaq/nidaq_device.h"

namespace nidaq {

// Everything discovery finds: the NI-DAQmx devices and the saved tasks offered as devices.
// The offered devices point into `daqDevices`, so the lists live and die together.
struct DeviceLists {
    std::vector<std::unique_ptr<DaqDevice>> daqDevices;
    std::vector<std::unique_ptr<NidaqDevice>> inputDevices;
    std::vector<std::unique_ptr<NidaqDevice>> outputDevices;
};

// Asks NI-DAQmx for its devices and saved tasks and offers every task whose name marks it as
// an input ("wbinput") or output ("wboutput") task and whose channels name a known device.
// Any NI-DAQmx error leaves out the list or the one task concerned.
DeviceLists DiscoverDevices();

}  // namespace nidaq
