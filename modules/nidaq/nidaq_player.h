#pragma once

#include <cstdint>

#include "iomodule/io_module_interface.h"
#include "modules/common/file_player.h"
#include "modules/nidaq/loaded_task.h"
#include "modules/nidaq/nidaq_device.h"

namespace nidaq {

// One open output stream: plays a WAV file through the device's saved output task on every
// trigger. The task is loaded and started when the player thread has prepared the sound, and
// each one-second chunk is written to it with DAQmxWriteAnalogF64.
class NidaqPlayer : public module_common::FilePlayer {
  public:
    NidaqPlayer(const NidaqDevice& device, IoStreamRecord& record, int32_t groupKey);
    ~NidaqPlayer() override;  // stops the thread

    const NidaqDevice& Device() const { return device_; }
    int32_t GroupKey() const { return groupKey_; }

  protected:
    bool OpenOutput() override;
    void WriteChunk(const double* chunk, size_t count) override;
    void CloseOutput() override;

  private:
    const NidaqDevice& device_;
    const int32_t groupKey_;
    LoadedTask task_;  // player thread only
    bool started_ = false;
};

}  // namespace nidaq
