/*
 * Scans each block against a clip level, posts at most one notification per block to the attached
 * bird, and hands the block on whatever was found. The level is taken from the bird's settings on
 * attaching and then follows the settings callbacks. Process loads it once per block, so a change
 * applies from the next block.
 */
#include "recording/clip_detector.h"

#include <cstdlib>
#include <limits>

#include "birds/bird.h"

namespace warblex {

void ClipDetector::SetClipLevel(int32_t threshold) {
    // |INT32_MIN| does not fit; it clips nothing a 16-bit sample can reach either way.
    const int32_t level = threshold == std::numeric_limits<int32_t>::min()
                              ? std::numeric_limits<int32_t>::max()
                              : std::abs(threshold);
    clipLevel_.store(level, std::memory_order_relaxed);
}

void ClipDetector::Attach(Bird* bird) {
    bird_ = bird;
    if (bird == nullptr)
        return;
    SetClipLevel(bird->Settings().ClipThreshold());
    bird->Settings().AttachListener(this);
}

int32_t ClipDetector::Process(std::span<const int16_t> block) {
    samples = block.data();
    bytes = ByteCountOf(block);
    const int32_t level = clipLevel();
    if (level != 0 && bird_ != nullptr) {
        for (const int16_t value : block) {
            // Widening to 32 bits first lets -32768 be negated: it gives 32768, so a level of
            // 32768 is reached by that value but not by 32767.
            const int32_t sample = value;
            if ((sample < 0 ? -sample : sample) >= level) {
                bird_->PostBirdEvent(BirdEvent::ClippingDetected);
                break;
            }
        }
    }
    return ForwardToNext(block);
}

void ClipDetector::OnGetLong(SettingsStore& store, int32_t id, int32_t& value) {
    if (id == LongValueId::ClipThreshold)
        value = clipLevel();
    SettingsListener::OnGetLong(store, id, value);
}

void ClipDetector::OnSetLong(SettingsStore& store, int32_t id, int32_t value) {
    if (id == LongValueId::ClipThreshold)
        SetClipLevel(value);
    SettingsListener::OnSetLong(store, id, value);
}

}  // namespace warblex
