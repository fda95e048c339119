#pragma once

#include "iomodule/io_module_interface.h"
#include "modules/nidaq/block_set.h"
#include "modules/nidaq/capture_run.h"
#include "platform/critical_section.h"

namespace nidaq {

class NidaqCapture;

// One open input stream: one channel of a capture, with its own gain.
class NidaqInputStream {
  public:
    NidaqInputStream(IoStreamRecord& record, NidaqCapture& capture);
    NidaqInputStream(const NidaqInputStream&) = delete;
    NidaqInputStream& operator=(const NidaqInputStream&) = delete;

    // Puts this stream's operations into its record; the other slots stay null.
    void InstallOperations();

    IoStreamRecord& Record() { return record_; }
    NidaqCapture& Capture() { return capture_; }
    // The task channel the stream listens to.
    int Channel() const { return record_.format.channelMap[0]; }

    // Copies the record's callback and user data for a starting capture thread.
    StreamBinding Bind();
    // Points the stream at the entry of the running capture that serves it (null: none).
    void AttachEntry(ChannelEntry* entry);

    IoResult SetSettings(const IoStreamSettings& settings);
    IoResult GetSettings(IoStreamSettings& out) const;

  private:
    IoStreamRecord& record_;
    NidaqCapture& capture_;
    float gain_ = 1.0f;
    IoSampleCallbackFn callback_ = nullptr;
    void* userData_ = nullptr;
    // Guards entry_ and the gain copy in it against the capture start and stop.
    platform::CriticalSection lock_;
    ChannelEntry* entry_ = nullptr;
};

}  // namespace nidaq
