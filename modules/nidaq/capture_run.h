#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "daqmx/daqmx.h"
#include "iomodule/io_module_interface.h"
#include "modules/nidaq/block_set.h"
#include "platform/event.h"

namespace nidaq {

// What a capture thread needs of one stream, copied when the thread starts.
struct StreamBinding {
    int channel = 0;  // the channel's place in the task, -1 when it has none
    float gain = 1.0f;
    IoSampleCallbackFn callback = nullptr;  // never null
    void* userData = nullptr;
    // Told of reads that failed (IoEventInputReadFailed, IoEventInputOverrun); may be null.
    IoEventCallbackFn eventCallback = nullptr;
};

// The state of one capture thread, from its start until it ends.
//
// The thread and its capture share this object. Normally the capture waits for the thread to
// end. When the thread does not end in time (a read that never returns), the capture abandons
// it: from then on the thread delivers nothing, touches nothing but this object, and the last
// of the two owners to let go frees it. The thread never touches the streams themselves.
class CaptureRun {
  public:
    CaptureRun(std::string taskName, size_t channelCount, std::vector<StreamBinding> bindings);
    CaptureRun(const CaptureRun&) = delete;
    CaptureRun& operator=(const CaptureRun&) = delete;

    // The body of the capture thread.
    void Run();

    // Set once the task runs and the first read follows.
    platform::Event& StartedEvent() { return startedEvent_; }
    // Set when the thread has released the task and delivers no more.
    platform::Event& FinishedEvent() { return finishedEvent_; }

    // Asks the read loop to end after the read under way.
    void RequestStop();
    // Gives the thread up: once this returns no callback starts any more. The task is cleared
    // here, which wakes a read that hangs, so that the thread can end and let go of this
    // object. Waits only while a block is being delivered (the host's callbacks are short).
    void Abandon();

    // The entry serving `channel`, or null when that is no channel of the task. Valid once
    // StartedEvent is set, for as long as this object lives.
    ChannelEntry* EntryFor(int channel);

  private:
    bool PrepareBlocks();
    bool StartTask();
    void ReadLoop(TaskHandle task);
    void DeliverUnlessAbandoned(int32_t samplesRead);
    // Tells every stream of the capture of a read that failed with `status`, unless the
    // failure is the stop's own doing.
    void ReportFailedRead(int32 status);
    void ReleaseTask();

    const std::string taskName_;
    const size_t channelCount_;
    const std::vector<StreamBinding> bindings_;

    platform::Event startedEvent_;
    platform::Event finishedEvent_;
    platform::Event stopEvent_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> delivering_{false};
    // The running task; whoever takes it out of here (the thread at its end, or Abandon)
    // stops and clears it, so it is cleared exactly once.
    std::atomic<TaskHandle> task_{nullptr};
    bool blocksReady_ = false;
    BlockSet blocks_;
};

}  // namespace nidaq
