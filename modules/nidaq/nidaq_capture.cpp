#include "modules/nidaq/nidaq_capture.h"

#include <algorithm>
#include <system_error>

namespace nidaq {

NidaqCapture::NidaqCapture(const NidaqDevice& device, int32_t groupKey)
    : device_(device), groupKey_(groupKey) {}

NidaqCapture::~NidaqCapture() {
    Stop();
}

bool NidaqCapture::HasStreamOnChannel(int channel) const {
    return std::any_of(streams_.begin(), streams_.end(),
                       [channel](const auto& stream) { return stream->Channel() == channel; });
}

NidaqInputStream* NidaqCapture::FindStream(const void* moduleHandle) const {
    for (const auto& stream : streams_) {
        if (stream.get() == moduleHandle)
            return stream.get();
    }
    return nullptr;
}

NidaqInputStream& NidaqCapture::AddStream(IoStreamRecord& record) {
    streams_.push_back(std::make_unique<NidaqInputStream>(record, *this));
    return *streams_.back();
}

bool NidaqCapture::RemoveStream(NidaqInputStream& stream) {
    // The thread holds a copy of every stream's callback; it must not outlive the stream.
    if (IsRunning())
        Stop();
    std::erase_if(streams_, [&stream](const auto& owned) { return owned.get() == &stream; });
    return streams_.empty();
}

IoResult NidaqCapture::Start() {
    if (IsRunning())
        return IoOk;

    std::vector<StreamBinding> bindings;
    bindings.reserve(streams_.size());
    // The thread reads every channel of the task and serves each stream the task's channel
    // behind the offered channel it selected.
    for (const auto& stream : streams_) {
        bindings.push_back(stream->Bind());
        bindings.back().channel = device_.TaskIndexOf(stream->Channel());
    }
    auto run = std::make_shared<CaptureRun>(device_.TaskName(), device_.TaskChannelCount(),
                                            std::move(bindings));
    try {
        thread_ = platform::Thread([run] { run->Run(); });
    } catch (const std::system_error&) {
        return IoFailed;
    }
    run_ = run;

    if (!run_->StartedEvent().Wait(kStartWaitMs)) {
        Stop();
        return IoFailed;
    }
    for (const auto& stream : streams_)
        stream->AttachEntry(run_->EntryFor(device_.TaskIndexOf(stream->Channel())));
    return IoOk;
}

IoResult NidaqCapture::Stop() {
    if (!IsRunning())
        return IoOk;
    run_->RequestStop();
    if (run_->FinishedEvent().Wait(kStopWaitMs)) {
        thread_.Join();
    } else {
        // A thread cannot be ended from outside; this one is left to end by itself.
        run_->Abandon();
        thread_.Abandon();
    }
    for (const auto& stream : streams_)
        stream->AttachEntry(nullptr);
    run_.reset();
    return IoOk;
}

}  // namespace nidaq
