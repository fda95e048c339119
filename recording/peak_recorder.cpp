/*
 * Decides block by block whether a bird's audio goes to a file. ProcessLocked counts the peaks of
 * the conditioned block, then either considers opening a file (Idle) or extends or ends the open
 * one (Recording); the file itself gets the raw samples. Settings reach the audio thread through
 * atomics, while the state, the counts and the figures of the last recording are guarded by lock_.
 * Endings decided here go through EndRecording, which works out those figures and chooses between
 * keeping and deleting.
 */
#include "recording/peak_recorder.h"

#include "birds/bird.h"
#include "recording/audio_format.h"
#include "recording/drawing_surface.h"

namespace warblex {

void PeakRecorder::Reset() {
    // The base Reset takes lock_ again, so the lock has to be re-entrant. Holding it across both
    // parts keeps the audio thread from finding the writer released while the state still says
    // Recording.
    platform::CriticalSectionLock hold(lock_);
    Recorder::Reset();
    state_ = State::Idle;
    peakCount_ = 0;
    lastBytes_ = 0;
    lastPeakCount_ = 0;
    lastDurationMs_ = 0;
    lastPeakMs_ = 0;
    currentMs_ = 0;
    lastInTolerance_ = 0;
}

void PeakRecorder::AttachBird(Bird* bird) {
    Recorder::AttachBird(bird);
    if (bird == nullptr)
        return;
    // Copied into atomics so that the audio thread never has to ask the bird. Detaching a bird
    // leaves the previous values standing.
    const BirdSettings& settings = bird->Settings();
    threshold_.store(settings.PeakThreshold(), std::memory_order_relaxed);
    holdMs_.store(settings.PeakRecordDuration(), std::memory_order_relaxed);
    cutOffMs_.store(static_cast<uint32_t>(settings.RecordingCutOff()), std::memory_order_relaxed);
    comparator_.store(settings.PeakComparator(), std::memory_order_relaxed);
    counterTrigger_.store(settings.PeakCounterTrigger(), std::memory_order_relaxed);
}

// The cut-off is read again for every block of a recording, but a new hold time reaches the writer
// at the next ArmCutOff, that is, at a file's start or on a new peak.
void PeakRecorder::OnSetLong(SettingsStore& store, int32_t id, int32_t value) {
    switch (id) {
        case LongValueId::PeakThreshold:
            threshold_.store(value, std::memory_order_relaxed);
            break;
        case LongValueId::PeakRecordDuration:
            holdMs_.store(value, std::memory_order_relaxed);
            break;
        case LongValueId::RecordingCutOff:
            cutOffMs_.store(static_cast<uint32_t>(value), std::memory_order_relaxed);
            break;
        case LongValueId::PeakComparator:
            comparator_.store(value, std::memory_order_relaxed);
            break;
        case LongValueId::PeakCounterTrigger:
            counterTrigger_.store(value, std::memory_order_relaxed);
            break;
        default:
            break;
    }
    Recorder::OnSetLong(store, id, value);
}

void PeakRecorder::CountPeaks(std::span<const int16_t> conditioned) {
    const int32_t threshold = threshold_.load(std::memory_order_relaxed);
    // A branch-free sum, so that the compiler turns the loop into vector compares.
    uint32_t peaks = 0;
    for (const int16_t value : conditioned) {
        // Held in 32 bits because the magnitude of -32768 does not fit in 16. With a threshold of
        // 1000, -1000 counts and 999 does not; at 0 or below every sample counts.
        const int32_t sample = value;
        peaks += static_cast<uint32_t>((sample < 0 ? -sample : sample) >= threshold);
    }
    peakCount_ += peaks;
    triggerCount_ += static_cast<int32_t>(peaks);
}

void PeakRecorder::CheckCounterTrigger() {
    const int32_t trigger = counterTrigger_.load(std::memory_order_relaxed);
    if (trigger != 0 && triggerCount_ >= trigger) {
        // Starts over from zero and drops the surplus: with a trigger of 100, a block that brings
        // the count to 250 posts once, not twice.
        triggerCount_ = 0;
        if (bird_ != nullptr)
            Post(BirdEvent::PeakCounterTriggered);
    }
}

void PeakRecorder::StartPeakFile(std::span<const int16_t> block) {
    StartFile(block, {});
    // The writer has already been given the pre-buffer and the triggering block, so both count
    // towards the cut-off, while the hold, armed after them, runs from the end of that block.
    currentMs_ = MillisecondsOfBytes(writer_->bytesWritten());
    writer_->ArmCutOff(static_cast<uint32_t>(holdMs_.load(std::memory_order_relaxed)));
}

void PeakRecorder::FinishRecording(RecordingEnd why) {
    // Ended first, so that the stop notification queues behind the file's last operations.
    EndRecording(why);
    NotifyStopped();
}

void PeakRecorder::EndOpenRecordingAtStop() {
    // No notification from here: Stop and EndAtInputLoss post it themselves afterwards.
    if (state_ == State::Recording)
        EndRecording(RecordingEnd::EngineStop);
    else
        Recorder::EndOpenRecordingAtStop();
}

void PeakRecorder::EndRecording(RecordingEnd why) {
    lastPeakCount_ = peakCount_;
    // Must be read before KeepAll or DiscardAll, which let go of the writer.
    lastBytes_ = writer_ != nullptr ? writer_->bytesWritten() : 0;
    lastDurationMs_ = static_cast<int32_t>(MillisecondsOfBytes(lastBytes_));
    lastPeakMs_ = static_cast<int32_t>(MillisecondsOfSamples(peakCount_));
    const int64_t comparator = comparator_.load(std::memory_order_relaxed);
    // Compared in 64 bits so that a negative comparator stays negative instead of becoming a huge
    // unsigned number; at 0 or below every recording passes.
    lastInTolerance_ = static_cast<int64_t>(peakCount_) >= comparator ? 1 : 0;
    // A recording cut at its full length is kept even with few peaks, but only once it has
    // run past the cut-off, not when it reached it exactly.
    if (lastInTolerance_ != 0 || currentMs_ > cutOffMs_.load(std::memory_order_relaxed)) {
        KeepAll(why, peakCount_);
    } else {
        DiscardAll(why, peakCount_);
    }
    state_ = State::Idle;
    currentMs_ = 0;
}

void PeakRecorder::ProcessLocked(std::span<const int16_t> raw) {
    const std::span<const int16_t> conditioned = ConditionAndShow(raw);

    if (state_ == State::Idle) {
        // Counts start afresh with each idle block, so peaks heard while no file may start do not
        // carry over into a later recording.
        peakCount_ = 0;
        triggerCount_ = 0;
        CountPeaks(conditioned);
        // While the bird's folders are short of space, peaks start no recording.
        if (peakCount_ > 0 && MayStartRecording()) {
            // Starting the file also starts the slaves' files, so their threads are parked first.
            // The start is posted before the counter check, so that it precedes a trigger reached
            // in the same block.
            LockSlaves(lock_);
            StartPeakFile(raw);
            NotifyStarted();
            CheckCounterTrigger();
            state_ = State::Recording;
            // Paired whatever LockSlaves answered: it holds the lock in both cases.
            UnlockSlaves(lock_);
        }
    } else {
        const uint32_t before = peakCount_;
        CountPeaks(conditioned);
        const bool newPeaks = peakCount_ != before;
        CheckCounterTrigger();
        const bool holdExpired = writer_ != nullptr &&
                                 writer_->bytesSinceCutOffArmed() >= writer_->cutOffLimitBytes() &&
                                 !newPeaks;
        // Tested before this block is added, and new peaks do not hold it off. With a cut-off of
        // 10000 ms and blocks of 20 ms, a recording at 9990 grows to 10010 and ends on the next
        // block, kept whatever its peaks; one at exactly 10000 ends too, but its peak count
        // decides.
        const bool cutOff = currentMs_ >= cutOffMs_.load(std::memory_order_relaxed);
        if (holdExpired || cutOff) {
            LockSlaves(lock_);
            FinishRecording(cutOff ? RecordingEnd::CutOff : RecordingEnd::HoldExpired);
            UnlockSlaves(lock_);
            // The block that ended the recording is not part of it.
        } else {
            // Armed before the block is written, so the block's own length already counts against
            // the hold.
            if (newPeaks) {
                writer_->ArmCutOff(static_cast<uint32_t>(holdMs_.load(std::memory_order_relaxed)));
            }
            writer_->Process(raw);
            currentMs_ += MillisecondsOfBytes(static_cast<uint32_t>(raw.size_bytes()));
        }
    }
    // After the decision, so that a file started by this block holds the bytes before it.
    preBuffer_.Push(raw);
}

PeakStatus PeakRecorder::Status() const {
    // One hold of the lock, so that the counts and durations all belong to the same moment between
    // blocks.
    platform::CriticalSectionLock hold(lock_);
    PeakStatus status;
    status.holdMs = holdMs_.load(std::memory_order_relaxed);
    status.threshold = threshold_.load(std::memory_order_relaxed);
    status.comparator = static_cast<uint32_t>(comparator_.load(std::memory_order_relaxed));
    status.peakCount = peakCount_;
    status.currentMs = currentMs_;
    status.lastDurationMs = lastDurationMs_;
    status.lastPeakMs = lastPeakMs_;
    status.lastPeakCount = lastPeakCount_;
    status.lastInTolerance = lastInTolerance_;
    return status;
}

bool PeakRecorder::IsRecording() const {
    platform::CriticalSectionLock hold(lock_);
    return state_ == State::Recording;
}

std::string PeakRecorder::StatusText(int32_t displayMode) const {
    return PeakStatusText(Status(), displayMode);
}

void PeakRecorder::DrawStatus(int32_t displayMode, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, DrawingSurface* surface) {
    if (surface == nullptr || displayMode < 1 || displayMode > 3)
        return;
    // A copy: Status has released its lock before the drawing starts.
    const PeakStatus status = Status();
    // A rectangle with no height has no rows for the lines; the text is drawn all the same.
    if (const std::optional<ThresholdRows> rows =
            ThresholdLineRows(status.threshold, top, bottom)) {
        constexpr SurfaceColor kThresholdLineColor{160, 0, 0};
        for (const int32_t row : {rows->upper, rows->lower})
            surface->DrawLine(0, row, right, row, PenStyle::Dotted, 1, kThresholdLineColor);
    }
    DrawStatusLines(surface, PeakStatusLines(status, displayMode).text(), left, top, right, bottom);
}

}  // namespace warblex
