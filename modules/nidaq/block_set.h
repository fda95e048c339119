#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "iomodule/io_module_interface.h"

namespace nidaq {

// What one channel of a capture delivers, and to whom.
struct ChannelEntry {
    bool enabled = false;
    const double* values = nullptr;  // this channel's slice of the read buffer
    int16_t* samples = nullptr;      // this channel's slice of the sample buffer
    int32_t count = 0;               // samples converted last
    // Written by the control thread (under the stream's lock), read once per block here.
    std::atomic<float> gain{1.0f};
    IoSampleCallbackFn callback = nullptr;
    void* userData = nullptr;
    ChannelEntry* next = nullptr;  // next enabled entry, in channel order
};

// The buffers of one capture thread: one read of all channels grouped by channel, and the
// 16-bit samples converted from it. Allocated once per thread start so the read loop never
// allocates.
class BlockSet {
  public:
    static constexpr int32_t kSamplesPerRead = 2048;

    BlockSet() = default;
    BlockSet(const BlockSet&) = delete;
    BlockSet& operator=(const BlockSet&) = delete;

    // Zero-filled buffers for `channelCount` channels; false when they cannot be had.
    bool Allocate(size_t channelCount);
    size_t ChannelCount() const { return channelCount_; }
    ChannelEntry& Entry(size_t channel) { return entries_[channel]; }
    double* ReadBuffer() { return values_.get(); }
    size_t ReadBufferSize() const { return channelCount_ * kSamplesPerRead; }

    // Links the enabled entries in channel order; false when none is enabled.
    bool ChainEnabled();
    // Converts `samplesRead` values of every enabled channel and hands each its samples.
    void Deliver(int32_t samplesRead);

  private:
    size_t channelCount_ = 0;
    std::unique_ptr<double[]> values_;
    std::unique_ptr<int16_t[]> samples_;
    std::unique_ptr<ChannelEntry[]> entries_;
    ChannelEntry* firstEnabled_ = nullptr;
};

}  // namespace nidaq
