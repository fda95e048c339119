#include "recording/slave_recorder.h"

#include "birds/bird.h"
#include "platform/thread.h"
#include "recording/audio_format.h"
#include "recording/status_text.h"

namespace warblex {

int32_t SlaveRecorder::Process(std::span<const int16_t> block) {
    threadId_.store(platform::CurrentThreadId(), std::memory_order_relaxed);
    {
        // Uncontended unless the master gave up waiting for this thread to park: then it keeps
        // the master from changing the writer in the middle of this block.
        platform::CriticalSectionLock hold(lock_);
        ProcessAsHeard(block);
    }
    HandShake();
    return 0;
}

void SlaveRecorder::ProcessLocked(std::span<const int16_t> block) {
    ConditionAndShow(block);
    preBuffer_.Push(block);
    if (recording() && writer_ != nullptr) {
        writer_->Process(block);
        durationMs_.store(static_cast<int32_t>(MillisecondsOfBytes(writer_->bytesWritten())),
                          std::memory_order_relaxed);
    }
}

void SlaveRecorder::HandShake() {
    const std::atomic<int32_t>* busy = busyFlagPointer_.load(std::memory_order_acquire);
    if (busy->load(std::memory_order_seq_cst) != 1)
        return;
    platform::Event* release = masterSharedEvent_.load(std::memory_order_acquire);
    if (release == nullptr)
        return;
    resumedEvent_.Reset();
    readyEvent_.Set();
    release->Wait(kParkedTimeoutMs);
    resumedEvent_.Set();
}

void SlaveRecorder::WaitFor(std::atomic<int32_t>* masterBusyFlag,
                            platform::Event* masterSharedEvent) {
    masterSharedEvent_.store(masterSharedEvent, std::memory_order_release);
    busyFlagPointer_.store(masterBusyFlag, std::memory_order_release);
}

void SlaveRecorder::FindMaster(const std::vector<Recorder*>& recorders) {
    // The master's lock is taken before a slave's, never inside it: AddSlave runs without
    // this recorder's lock.
    std::string text = kMasterNotFoundText;
    const std::string masterIdentity =
        bird_ != nullptr ? bird_->Settings().MasterIdentity() : std::string();
    for (Recorder* candidate : recorders) {
        if (bird_ == nullptr)
            break;
        if (candidate == this || candidate == nullptr || candidate->bird() == nullptr)
            continue;
        if (candidate->bird()->Identity() == masterIdentity) {
            // Refused when the candidate follows this bird itself: masters form no cycle.
            text = candidate->AddSlave(this) ? candidate->bird()->Name() : kInvalidMasterText;
            break;
        }
    }
    platform::CriticalSectionLock hold(lock_);
    masterText_ = text;
}

void SlaveRecorder::Stop() {
    // The master decides whether this bird's open recording is kept; when this chain stops
    // first, the master's recording ends now, by its rule, with this one. No lock of this
    // recorder is held here: the master takes its own before its slaves'.
    if (master() != nullptr)
        master()->FinishAtStop();
    Recorder::Stop();
}

void SlaveRecorder::StartFile(std::span<const int16_t> block, std::string_view baseName) {
    platform::CriticalSectionLock hold(lock_);
    lastDurationMs_.store(durationMs(), std::memory_order_relaxed);
    Recorder::StartFile(block, baseName);
    durationMs_.store(static_cast<int32_t>(MillisecondsOfBytes(writer_->bytesWritten())),
                      std::memory_order_relaxed);
}

void SlaveRecorder::EndRecording() {
    SetRecording(false);
    lastDurationMs_.store(durationMs(), std::memory_order_relaxed);
    durationMs_.store(0, std::memory_order_relaxed);
}

std::string SlaveRecorder::masterText() const {
    platform::CriticalSectionLock hold(lock_);
    return masterText_;
}

void SlaveRecorder::DrawStatus(int32_t displayMode, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, DrawingSurface* surface) {
    // The master text is read in place, under the lock that guards it.
    platform::CriticalSectionLock hold(lock_);
    DrawStatusLines(
        surface,
        SlaveStatusLines(recording(), masterText_, durationMs(), lastDurationMs(), displayMode)
            .text(),
        left, top, right, bottom);
}

std::string SlaveRecorder::StatusText(int32_t displayMode) const {
    return SlaveStatusText(recording(), masterText(), durationMs(), lastDurationMs(), displayMode);
}

}  // namespace warblex
