#include "modules/nidaq/capture_run.h"
#include "modules/nidaq/daqmx_runtime.h"

#include "modules/nidaq/loaded_task.h"
#include "platform/thread.h"

namespace nidaq {

CaptureRun::CaptureRun(std::string taskName, size_t channelCount,
                       std::vector<StreamBinding> bindings)
    : taskName_(std::move(taskName)), channelCount_(channelCount), bindings_(std::move(bindings)) {}

void CaptureRun::Run() {
    // Without buffers, a served channel or a running task the thread ends without reporting a
    // start; the capture gives up waiting for it.
    if (PrepareBlocks() && StartTask()) {
        startedEvent_.Set();
        ReadLoop(task_.load());
    }
    ReleaseTask();
    finishedEvent_.Set();
}

bool CaptureRun::PrepareBlocks() {
    if (channelCount_ == 0 || !blocks_.Allocate(channelCount_))
        return false;
    for (const StreamBinding& binding : bindings_) {
        if (binding.channel < 0 || static_cast<size_t>(binding.channel) >= channelCount_)
            continue;
        ChannelEntry& entry = blocks_.Entry(static_cast<size_t>(binding.channel));
        entry.enabled = true;
        entry.gain.store(binding.gain, std::memory_order_relaxed);
        entry.callback = binding.callback;
        entry.userData = binding.userData;
    }
    blocksReady_ = blocks_.ChainEnabled();
    return blocksReady_;
}

bool CaptureRun::StartTask() {
    LoadedTask task;
    if (!task.Load(taskName_))
        return false;
    // A capture that was stopped while the task loaded does not start it any more.
    if (stopRequested_.load() || Daqmx().StartTask(task.Handle()) < 0)
        return false;
    task_.store(task.Release());
    return true;
}

void CaptureRun::ReadLoop(TaskHandle task) {
    do {
        int32 samplesRead = 0;
        int32 status = Daqmx().ReadAnalogF64(
            task, BlockSet::kSamplesPerRead, DAQmx_Val_WaitInfinitely, DAQmx_Val_GroupByChannel,
            blocks_.ReadBuffer(), static_cast<uInt32>(blocks_.ReadBufferSize()), &samplesRead,
            nullptr);
        // A failed read (an overflow, say) is skipped and reported; the next one follows at
        // once.
        if (status >= 0 && samplesRead > 0)
            DeliverUnlessAbandoned(samplesRead);
        else if (status < 0)
            ReportFailedRead(status);
    } while (!stopEvent_.IsSet() && !stopRequested_.load());
}

void CaptureRun::DeliverUnlessAbandoned(int32_t samplesRead) {
    // Paired with Abandon: either Abandon sees this block being delivered and waits for it,
    // or this thread sees the abandonment and delivers nothing.
    delivering_.store(true);
    if (!abandoned_.load())
        blocks_.Deliver(samplesRead);
    delivering_.store(false);
}

void CaptureRun::ReportFailedRead(int32 status) {
    // A stop wakes a waiting read with "not started", an abandonment with "cleared": no audio
    // of the device was lost to those.
    if (status == DAQmxErrorTaskNotStarted || status == DAQmxErrorTaskCleared)
        return;
    const int32_t event =
        status == DAQmxErrorSamplesNoLongerAvailable ? IoEventInputOverrun : IoEventInputReadFailed;
    // The same pairing with Abandon as a block's delivery.
    delivering_.store(true);
    if (!abandoned_.load()) {
        for (const StreamBinding& binding : bindings_) {
            if (binding.eventCallback != nullptr)
                binding.eventCallback(binding.userData, event);
        }
    }
    delivering_.store(false);
}

void CaptureRun::ReleaseTask() {
    TaskHandle task = task_.exchange(nullptr);
    if (task != nullptr) {
        Daqmx().StopTask(task);
        Daqmx().ClearTask(task);
    }
}

void CaptureRun::RequestStop() {
    stopRequested_.store(true);
    stopEvent_.Set();
}

void CaptureRun::Abandon() {
    abandoned_.store(true);
    while (delivering_.load())
        platform::SleepMs(1);
    TaskHandle task = task_.exchange(nullptr);
    if (task != nullptr)
        Daqmx().ClearTask(task);
}

ChannelEntry* CaptureRun::EntryFor(int channel) {
    if (!blocksReady_ || channel < 0 || static_cast<size_t>(channel) >= channelCount_) {
        return nullptr;
    }
    ChannelEntry& entry = blocks_.Entry(static_cast<size_t>(channel));
    return entry.enabled ? &entry : nullptr;
}

}  // namespace nidaq
