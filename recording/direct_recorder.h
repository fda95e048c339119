#pragma once

#include "recording/recorder.h"

namespace warblex {

// The recorder of a bird in "Direct Recording" mode: records on the host's command
// (DirectRecord 1 starts, any other value stops) and keeps every recording.
class DirectRecorder : public Recorder {
  public:
    DirectRecorder() = default;

    int32_t Process(std::span<const int16_t> block) override { return ProcessUnderLock(block); }
    void Reset() override;

    // DirectRecord runs the start or stop command; a start that could not park the slaves, or
    // that comes while the bird's new recordings are held, is dropped and goes no further down
    // the chain.
    void OnSetLong(SettingsStore& store, int32_t id, int32_t value) override;

    void DrawStatus(int32_t displayMode, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    DrawingSurface* surface) override;
    std::string StatusText(int32_t displayMode) const override;
    bool recording() const;
    int32_t durationMs() const;
    int32_t lastDurationMs() const;

  protected:
    void ProcessLocked(std::span<const int16_t> block) override;

  private:
    bool StartCommand();
    void StopCommand();

    // Under lock_.
    int32_t recording_ = 0;
    int32_t durationMs_ = 0;
    int32_t lastDurationMs_ = 0;
};

}  // namespace warblex
