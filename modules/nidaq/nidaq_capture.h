#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "iomodule/io_module_interface.h"
#include "modules/nidaq/capture_run.h"
#include "modules/nidaq/nidaq_device.h"
#include "modules/nidaq/nidaq_input_stream.h"
#include "platform/thread.h"

namespace nidaq {

// The input streams of one device and group key, served by one thread that reads the task
// once per block and hands each stream its own channel.
class NidaqCapture {
  public:
    // Limits of the waits for the thread: its start, and its end after a stop.
    static constexpr uint32_t kStartWaitMs = 60000;
    static constexpr uint32_t kStopWaitMs = 7000;

    NidaqCapture(const NidaqDevice& device, int32_t groupKey);
    ~NidaqCapture();  // stops the thread
    NidaqCapture(const NidaqCapture&) = delete;
    NidaqCapture& operator=(const NidaqCapture&) = delete;

    const NidaqDevice& Device() const { return device_; }
    int32_t GroupKey() const { return groupKey_; }
    bool IsRunning() const { return thread_.Joinable(); }

    bool HasStreamOnChannel(int channel) const;
    NidaqInputStream* FindStream(const void* moduleHandle) const;
    // Creates a stream of this capture for `record`.
    NidaqInputStream& AddStream(IoStreamRecord& record);
    // Deletes the stream; true when the capture has no stream left.
    bool RemoveStream(NidaqInputStream& stream);

    IoResult Start();
    // Always IoOk. Returns once the thread has ended or, after kStopWaitMs, has been given up;
    // either way no callback of these streams runs any more.
    IoResult Stop();

  private:
    const NidaqDevice& device_;
    const int32_t groupKey_;
    std::vector<std::unique_ptr<NidaqInputStream>> streams_;  // in the order they were opened
    std::shared_ptr<CaptureRun> run_;  // shared with the thread while it runs
    platform::Thread thread_;
};

}  // namespace nidaq
