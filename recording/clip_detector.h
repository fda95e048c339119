#pragma once

#include <atomic>

#include "birds/settings_store.h"
#include "recording/processing_element.h"

namespace warblex {

class Bird;

// Sits in front of a bird's recorder: posts the bird's clipping notification for every block
// that holds a sample whose magnitude reaches the clip level, then passes the block on
// unchanged. A clip level of 0 turns detection off. The post is lock-free and allocates
// nothing (platform::PostMessage), so a run of clipped blocks costs the audio thread little; a
// full queue drops the notification.
class ClipDetector : public ProcessingElement, public SettingsListener {
  public:
    ClipDetector() = default;

    int32_t Process(std::span<const int16_t> block) override;

    // Remembers the bird, takes its clip threshold and listens to its settings.
    void Attach(Bird* bird);

    void OnGetLong(SettingsStore& store, int32_t id, int32_t& value) override;
    void OnSetLong(SettingsStore& store, int32_t id, int32_t value) override;

    int32_t clipLevel() const { return clipLevel_.load(std::memory_order_relaxed); }

    // The block being examined.
    const int16_t* samples = nullptr;
    int32_t bytes = 0;

  private:
    void SetClipLevel(int32_t threshold);

    Bird* bird_ = nullptr;
    std::atomic<int32_t> clipLevel_{0};
};

}  // namespace warblex
