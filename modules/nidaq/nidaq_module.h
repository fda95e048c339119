#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iomodule/io_module_interface.h"
#include "modules/common/module_base.h"
#include "modules/nidaq/device_discovery.h"
#include "modules/nidaq/nidaq_capture.h"
#include "modules/nidaq/nidaq_player.h"

namespace nidaq {

// The module's state: the devices found, the captures and the players. Used only from the
// host's control thread, one call at a time.
class NidaqModule : public module_common::ModuleBase {
  public:
    NidaqModule() = default;
    NidaqModule(const NidaqModule&) = delete;
    NidaqModule& operator=(const NidaqModule&) = delete;

    // The module's single instance, made on first use and kept until the library goes.
    static NidaqModule& Instance();

    IoResult Init() override;
    void Term() override;
    // Which NI-DAQmx runtime the module uses, or why it has none.
    std::string StatusText() const override;

    int32_t DeviceCount(int direction) const override;
    IoResult CopyDevice(int direction, int32_t index, IoDeviceInfo* out) const override;

    IoResult OpenStream(IoStreamRecord* record, int32_t groupKey) override;
    void CloseStream(IoStreamRecord* record) override;
    IoResult StartStream(IoStreamRecord* record) override;
    IoResult StopStream(IoStreamRecord* record) override;

  private:
    const std::vector<std::unique_ptr<NidaqDevice>>& DevicesOf(int direction) const;
    const NidaqDevice* FindDevice(int direction, const uint8_t* deviceId) const;
    bool TaskInUse(const NidaqDevice& device) const;
    IoResult OpenOutput(IoStreamRecord& record, const NidaqDevice& device, int32_t groupKey);
    IoResult OpenInput(IoStreamRecord& record, const NidaqDevice& device, int32_t groupKey);
    NidaqPlayer* FindPlayer(const IoStreamRecord& record) const;
    NidaqInputStream* FindInputStream(const IoStreamRecord& record) const;
    void ReleaseAll();

    // Declared first so that captures and players, which refer to devices, go before them.
    DeviceLists lists_;
    std::vector<std::unique_ptr<NidaqCapture>> captures_;
    std::vector<std::unique_ptr<NidaqPlayer>> players_;
};

}  // namespace nidaq
