/*
 * Holds at most one task handle, null when there is none, and clears it through the loaded runtime
 * unless Release has given it away.
 */
#include "modules/nidaq/loaded_task.h"
#include "modules/nidaq/daqmx_runtime.h"

namespace nidaq {

bool LoadedTask::Load(const std::string& taskName) {
    Clear();
    TaskHandle handle = nullptr;
    if (Daqmx().LoadTask(taskName.c_str(), &handle) < 0 || handle == nullptr)
        return false;
    handle_ = handle;
    Daqmx().SetReadReadAllAvailSamp(handle_, 1);  // status not needed: reads ask for fixed counts
    return true;
}

TaskHandle LoadedTask::Release() {
    TaskHandle handle = handle_;
    handle_ = nullptr;
    return handle;
}

void LoadedTask::Clear() {
    if (handle_ != nullptr) {
        Daqmx().ClearTask(handle_);
        // Nulled so that a second Clear, such as the destructor's, does nothing.
        handle_ = nullptr;
    }
}

}  // namespace nidaq
