#pragma once

#include <atomic>
#include <string>

#include "platform/event.h"
#include "recording/recorder.h"

namespace warblex {

// The recorder of a bird in "Slave" mode: records exactly when its master does. The master
// starts its files (with the slave's own pre-buffer and the master's base name), keeps or
// deletes them with its own, and posts the start and stop notifications for it.
//
// When the master runs on another audio thread, the slave parks at the end of a block while
// the master's busy flag is up: it signals its ready event and waits (at most
// kParkedTimeoutMs) for the master's shared event.
class SlaveRecorder : public Recorder {
  public:
    static constexpr const char* kInvalidMasterText = "Invalid Master";
    static constexpr const char* kMasterNotFoundText = "Invalid (Master could not be located)";

    SlaveRecorder() = default;

    int32_t Process(std::span<const int16_t> block) override;
    void Stop() override;
    // The first other recorder whose bird's identity is this bird's master identity.
    void FindMaster(const std::vector<Recorder*>& recorders) override;
    void StartFile(std::span<const int16_t> block, std::string_view baseName) override;

    void DrawStatus(int32_t displayMode, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    DrawingSurface* surface) override;
    std::string StatusText(int32_t displayMode) const override;

    bool recording() const { return recording_.load(std::memory_order_relaxed) != 0; }
    int32_t durationMs() const { return durationMs_.load(std::memory_order_relaxed); }
    int32_t lastDurationMs() const { return lastDurationMs_.load(std::memory_order_relaxed); }
    std::string masterText() const;

  protected:
    void ProcessLocked(std::span<const int16_t> block) override;

  private:
    friend class Recorder;
    // Called by the master.
    void SetRecording(bool on) { recording_.store(on ? 1 : 0, std::memory_order_relaxed); }
    void EndRecording();
    void WaitFor(std::atomic<int32_t>* masterBusyFlag, platform::Event* masterSharedEvent);
    platform::Event& readyEvent() { return readyEvent_; }
    platform::Event& resumedEvent() { return resumedEvent_; }
    // Parks between blocks while the master on another thread asks for it.
    void HandShake();

    std::atomic<int32_t> recording_{0};
    std::atomic<int32_t> durationMs_{0};
    std::atomic<int32_t> lastDurationMs_{0};
    platform::Event readyEvent_{false};
    platform::Event resumedEvent_{true};
    std::atomic<platform::Event*> masterSharedEvent_{nullptr};
    std::string masterText_ = kInvalidMasterText;
};

}  // namespace warblex
