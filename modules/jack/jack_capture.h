#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "iomodule/io_module_interface.h"
#include "modules/common/input_stream.h"
#include "modules/common/stream_module.h"
#include "modules/jack/jack_device.h"
#include "modules/jack/jack_port_client.h"
#include "platform/thread.h"

namespace jackmod {

// The input stream of one JACK port and group key: a client of the module's own, connected to
// the port, whose process callback fills a ring that a thread of the module empties in blocks
// of 2048 samples, converted from float to 16 bits.
//
// Samples the ring had no room for, and the server's xruns (cycles in which audio was lost,
// when the machine is too busy), are reported as IoEventInputOverrun. When the server goes
// away, the samples still in the ring and the block begun are delivered, the stream is told
// IoEventInputLost, and the thread ends.
class JackCapture : public module_common::CaptureBase {
  public:
    // The ring holds four seconds: a thread held up by a slow disk elsewhere loses nothing.
    static constexpr size_t kRingSamples = 4 * 44100;
    static constexpr int kPollMs = 5;

    JackCapture(const JackDevice& device, int32_t groupKey);
    ~JackCapture() override;  // stops the thread
    const JackDevice& Device() const { return device_; }
    int32_t GroupKey() const { return groupKey_; }
    bool IsRunning() const { return thread_.Joinable(); }

    IoResult Start() override;
    IoResult Stop() override;

  private:
    void DeliveryLoop();
    void DeliverBlock(size_t count);

    const JackDevice& device_;
    const int32_t groupKey_;
    JackPortClient client_;
    module_common::BlockFanOut fanOut_;
    std::unique_ptr<float[]> values_;
    std::unique_ptr<int16_t[]> samples_;
    std::atomic<bool> stopRequested_{false};
    platform::Thread thread_;
};

}  // namespace jackmod
