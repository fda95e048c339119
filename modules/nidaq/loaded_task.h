#pragma once

#include <string>

#include "daqmx/daqmx.h"

namespace nidaq {

// A saved NI-DAQmx task loaded for one use, released (cleared) when this object goes.
class LoadedTask {
  public:
    LoadedTask() = default;
    ~LoadedTask() { Clear(); }
    LoadedTask(const LoadedTask&) = delete;
    LoadedTask& operator=(const LoadedTask&) = delete;

    // Loads the saved task and asks for all available samples on reads, as every use of a
    // task in this module does. False when the load fails or gives no handle.
    bool Load(const std::string& taskName);
    TaskHandle Handle() const { return handle_; }
    // Hands the handle over to the caller, who must clear it.
    TaskHandle Release();
    void Clear();

  private:
    TaskHandle handle_ = nullptr;
};

}  // namespace nidaq
