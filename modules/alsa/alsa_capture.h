#pragma once

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "iomodule/io_module_interface.h"
#include "modules/alsa/alsa_device.h"
#include "modules/common/input_stream.h"
#include "modules/common/stream_module.h"
#include "platform/thread.h"

namespace alsa {

// The input streams of one capture PCM and group key, served by one thread that reads the
// PCM in blocks of 2048 frames and hands each stream its part.
//
// The PCM is opened by Start (so that a device that cannot be opened fails the start at once)
// and closed by Stop. The thread reads without blocking and waits for the PCM at most
// kWaitMs at a time, so a stop never waits longer than that for it.
//
// An overrun (the device's buffer filled before it was read) is recovered with
// snd_pcm_recover, counted and reported to every stream as IoEventInputOverrun. Any other read
// error (a device unplugged gives -ENODEV), a recovery that fails, or kRecoveriesInARow of them
// without a frame in between, ends the stream: the frames of the block begun are
// delivered, every stream is told IoEventInputLost, and the thread ends.
class AlsaCapture : public module_common::CaptureBase {
  public:
    static constexpr int kWaitMs = 100;
    // Recoveries without a frame read in between after which the device counts as gone.
    static constexpr int kRecoveriesInARow = 8;

    AlsaCapture(const AlsaDevice& device, int32_t groupKey);
    ~AlsaCapture() override;  // stops the thread

    const AlsaDevice& Device() const { return device_; }
    int32_t GroupKey() const { return groupKey_; }
    bool IsRunning() const { return thread_.Joinable(); }

    IoResult Start() override;
    // Always IoOk; once it returns no callback of these streams runs any more.
    IoResult Stop() override;

    // Overruns recovered since the capture was made.
    uint64_t Overruns() const { return overruns_.load(std::memory_order_relaxed); }

  private:
    bool OpenPcm();
    bool TakeFramesAsTheyCome();
    void ClosePcm();
    void ReadLoop();
    // Reads until the block holds kBlockFrames frames; false when the device went away.
    bool FillBlock(size_t& got);

    const AlsaDevice& device_;
    const int32_t groupKey_;
    module_common::BlockFanOut fanOut_;
    std::unique_ptr<int16_t[]> block_;
    snd_pcm_t* pcm_ = nullptr;  // open from Start to Stop; the thread's while it runs
    std::atomic<bool> stopRequested_{false};
    std::atomic<uint64_t> overruns_{0};
    platform::Thread thread_;
};

}  // namespace alsa
