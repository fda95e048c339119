#pragma once

#include <memory>
#include <string>
#include <vector>

#include "iomodule/io_module_interface.h"
#include "platform/dynamic_library.h"

namespace nidaqtest {

// Drives a built IO module (wb_Nidaq unless told otherwise) through its table, as the host
// does: load, GetTheDriver, Init, enumeration; Term at the end.
class ModuleHost {
  public:
#ifdef NIDAQ_MODULE_PATH
    ModuleHost() : ModuleHost(NIDAQ_MODULE_PATH) {}
#endif
    explicit ModuleHost(const std::string& path);  // gtest assertions report one that fails
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    bool Loaded() const {
        return table_.Init != nullptr;
    }
    // What the module's GetTheStatusText says; empty without it.
    std::string StatusText();
    IoModuleTable& Table() {
        return table_;
    }
    const std::vector<std::unique_ptr<IoDeviceInfo>>& Inputs() const {
        return inputs_;
    }
    const std::vector<std::unique_ptr<IoDeviceInfo>>& Outputs() const {
        return outputs_;
    }
    // The device whose name is `name`, or null.
    const IoDeviceInfo* FindInput(const std::string& name) const;
    const IoDeviceInfo* FindOutput(const std::string& name) const;

    // A record as the host prepares it: zero-filled, the device, one channel selected.
    static std::unique_ptr<IoStreamRecord> NewRecord(int direction, const IoDeviceInfo& device,
                                                     int channel);
    IoResult Open(IoStreamRecord& record, int32_t groupKey = 1971);
    IoResult Start(IoStreamRecord& record) {
        return table_.StartStream(&table_, &record);
    }
    IoResult Stop(IoStreamRecord& record) {
        return table_.StopStream(&table_, &record);
    }
    void Close(IoStreamRecord& record) {
        table_.CloseStream(&table_, &record);
    }

  private:
    void Enumerate();

    platform::DynamicLibrary library_;
    IoModuleTable table_{};
    std::vector<std::unique_ptr<IoDeviceInfo>> inputs_;
    std::vector<std::unique_ptr<IoDeviceInfo>> outputs_;
};

}  // namespace nidaqtest
