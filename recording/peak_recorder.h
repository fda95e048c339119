#pragma once

#include <atomic>

#include "recording/recorder.h"
#include "recording/status_text.h"

namespace warblex {

// The recorder of birds that record on peaks: a file starts on the first sample whose
// magnitude reaches the threshold (with the pre-buffer in front), continues while peaks keep
// coming, ends when none has come for the hold time or at the cut-off length, and is kept only
// if it held enough peak samples (or ran past the cut-off). While the bird holds back new
// recordings (Bird::HoldNewRecordings) a peak starts nothing; a recording under way is not
// affected.
class PeakRecorder : public Recorder {
  public:
    PeakRecorder() = default;

    int32_t Process(std::span<const int16_t> block) override { return ProcessUnderLock(block); }
    void Reset() override;
    void AttachBird(Bird* bird) override;

    void OnSetLong(SettingsStore& store, int32_t id, int32_t value) override;

    void DrawStatus(int32_t displayMode, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    DrawingSurface* surface) override;
    std::string StatusText(int32_t displayMode) const override;
    // The statistics as the status text shows them.
    PeakStatus Status() const;
    bool IsRecording() const;

  protected:
    void ProcessLocked(std::span<const int16_t> block) override;
    // A stop ends an open recording by the rule of its end (EndRecording).
    void EndOpenRecordingAtStop() override;
    // Starts the file with the triggering block and arms the hold timer.
    virtual void StartPeakFile(std::span<const int16_t> block);

  private:
    enum class State { Idle, Recording };

    // Counts the samples of `conditioned` whose magnitude reaches the threshold into
    // peakCount_ and triggerCount_.
    void CountPeaks(std::span<const int16_t> conditioned);
    // Posts the peak counter notification each time triggerCount_ reaches the trigger.
    void CheckCounterTrigger();
    void FinishRecording(RecordingEnd why);
    // Keeps the recording (with its slaves') when it held enough peaks or ran past the
    // cut-off, else deletes it; records its figures for the status text.
    void EndRecording(RecordingEnd why);

    // Settings, written by the host's thread at any time.
    std::atomic<int32_t> threshold_{0};
    std::atomic<int32_t> counterTrigger_{0};
    std::atomic<int32_t> holdMs_{0};
    std::atomic<int32_t> comparator_{0};
    std::atomic<uint32_t> cutOffMs_{0};

    // Recording state, under lock_.
    State state_ = State::Idle;
    int32_t triggerCount_ = 0;
    uint32_t peakCount_ = 0;
    uint32_t lastBytes_ = 0;
    int32_t lastDurationMs_ = 0;
    int32_t lastPeakMs_ = 0;
    uint32_t lastPeakCount_ = 0;
    int32_t lastInTolerance_ = 0;
    uint32_t currentMs_ = 0;
};

}  // namespace warblex
