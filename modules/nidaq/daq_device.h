#pragma once

#include <string>

namespace nidaq {

// One NI-DAQmx device of the system, as NI-DAQmx lists it.
struct DaqDevice {
    std::string name;
    bool simulated = false;  // simulated in software by NI-DAQmx
};

}  // namespace nidaq
