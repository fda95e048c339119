#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "iomodule/io_module_interface.h"

namespace module_common {

// One open input stream of a module whose capture thread reads a device once per block and
// hands each stream its part: the interleaved frames of a two-channel format (kind 1), or the
// one selected channel (kind 2). Holds the stream's gain, which the control thread sets and the
// capture thread reads once per block.
class InputStream {
  public:
    explicit InputStream(IoStreamRecord& record) : record_(record) {}
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    // Installs SetSettings and GetSettings in the record and makes this its moduleHandle.
    void InstallOperations();
    // The stream a record opened by InstallOperations belongs to; null for any other.
    static InputStream* Of(const IoStreamRecord& record);

    IoStreamRecord& Record() { return record_; }
    // The device channel the stream selected.
    int Channel() const { return record_.format.channelMap[0]; }
    bool Interleaved() const { return record_.format.kind == IoKindInterleavedPcm; }
    float Gain() const { return gain_.load(std::memory_order_relaxed); }

    // Input understands the gain (IoSettingGain); everything else is ignored.
    IoResult SetSettings(const IoStreamSettings& settings);
    IoResult GetSettings(IoStreamSettings& out) const;

  private:
    IoStreamRecord& record_;
    std::atomic<float> gain_{1.0f};
};

// What a capture thread hands its streams, bound when the thread starts: a copy of each
// stream's callbacks and user data, and a sample buffer per stream allocated here, so that the
// read loop never allocates.
class BlockFanOut {
  public:
    // For blocks of up to `frames` frames of `channels` interleaved channels. False when a
    // buffer cannot be had.
    bool Bind(const std::vector<InputStream*>& streams, size_t channels, size_t frames);
    // Hands every bound stream its part of `count` interleaved frames, with its gain applied.
    void Deliver(const int16_t* frames, size_t count);
    size_t ChannelCount() const { return channels_; }
    // Calls every bound stream's event callback with `code`.
    void Notify(int32_t code) const;

  private:
    struct Listener {
        const InputStream* stream;
        int channel;       // the device channel, or -1 for all channels interleaved
        IoSampleCallbackFn samples;  // never null
        IoEventCallbackFn events;    // never null
        void* userData;
        std::unique_ptr<int16_t[]> buffer;
    };

    size_t channels_ = 0;
    size_t frames_ = 0;
    std::vector<Listener> listeners_;
};

}  // namespace module_common
