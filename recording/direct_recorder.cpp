/*
 * Turns the DirectRecord setting into start and stop commands and writes the blocks that arrive in
 * between. A command works between LockSlaves and UnlockSlaves, ends the current file if there is
 * one and sets recording_, which ProcessLocked tests before writing. The status methods read
 * recording_ and both durations under lock_, so they see values that belong together.
 */
#include "recording/direct_recorder.h"

#include "birds/bird.h"
#include "recording/audio_format.h"
#include "recording/status_text.h"

namespace warblex {

void DirectRecorder::Reset() {
    platform::CriticalSectionLock hold(lock_);
    Recorder::Reset();
    recording_ = 0;
    durationMs_ = 0;
    lastDurationMs_ = 0;
}

void DirectRecorder::OnSetLong(SettingsStore& store, int32_t id, int32_t value) {
    if (id == LongValueId::DirectRecord) {
        if (value == 1) {
            if (!StartCommand())
                return;
        } else {
            StopCommand();
        }
    }
    Recorder::OnSetLong(store, id, value);
}

bool DirectRecorder::StartCommand() {
    // While the bird's folders are short of space the command is refused as one whose slaves
    // did not park: nothing is posted and no file is touched.
    if (!MayStartRecording())
        return false;
    if (!LockSlaves(lock_)) {
        // The unlock is called even though LockSlaves failed. Nothing has been announced or kept
        // yet, so a refused start leaves a current recording going.
        UnlockSlaves(lock_);
        return false;
    }
    NotifyStarted();
    // A start during a recording first ends and keeps that one, before StartFile begins the next.
    if (writer_ != nullptr)
        KeepAll(RecordingEnd::DirectStop);
    StartFile({}, {});
    recording_ = 1;
    UnlockSlaves(lock_);
    return true;
}

void DirectRecorder::StopCommand() {
    LockSlaves(lock_);
    NotifyStopped();
    if (writer_ != nullptr) {
        lastDurationMs_ = durationMs_;
        KeepAll(RecordingEnd::DirectStop);
    }
    recording_ = 0;
    UnlockSlaves(lock_);
}

void DirectRecorder::ProcessLocked(std::span<const int16_t> block) {
    ConditionAndShow(block);
    preBuffer_.Push(block);
    if (recording_ == 1 && writer_ != nullptr) {
        writer_->Process(block);
        // Taken from the file's running total rather than added up per block, so truncation does
        // not accumulate: three blocks of 2048 samples make 12288 bytes and give 139 ms, where
        // three times 46 would give 138.
        durationMs_ = static_cast<int32_t>(MillisecondsOfBytes(writer_->bytesWritten()));
    }
}

bool DirectRecorder::recording() const {
    platform::CriticalSectionLock hold(lock_);
    return recording_ != 0;
}

int32_t DirectRecorder::durationMs() const {
    platform::CriticalSectionLock hold(lock_);
    return durationMs_;
}

int32_t DirectRecorder::lastDurationMs() const {
    platform::CriticalSectionLock hold(lock_);
    return lastDurationMs_;
}

void DirectRecorder::DrawStatus(int32_t displayMode, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, DrawingSurface* surface) {
    platform::CriticalSectionLock hold(lock_);
    DrawStatusLines(
        surface,
        DirectStatusLines(recording_ != 0, durationMs_, lastDurationMs_, displayMode).text(), left,
        top, right, bottom);
}

std::string DirectRecorder::StatusText(int32_t displayMode) const {
    platform::CriticalSectionLock hold(lock_);
    return DirectStatusText(recording_ != 0, durationMs_, lastDurationMs_, displayMode);
}

}  // namespace warblex
