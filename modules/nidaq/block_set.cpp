/*
 * Holds one read of all channels and turns it into 16-bit blocks for the enabled ones. Allocate
 * comes first, then the caller fills in the entries, and ChainEnabled links them. Deliver follows
 * that chain after each read, so a change to an enabled flag has no effect until the chain is
 * built again.
 */
#include "modules/nidaq/block_set.h"

#include <algorithm>
#include <new>

#include "modules/common/sample_conversion.h"

namespace nidaq {

using module_common::ApplyGain;
using module_common::SamplesFromValues;

bool BlockSet::Allocate(size_t channelCount) {
    size_t total = channelCount * kSamplesPerRead;
    values_.reset(new (std::nothrow) double[total]());
    samples_.reset(new (std::nothrow) int16_t[total]());
    entries_.reset(new (std::nothrow) ChannelEntry[channelCount]);
    if (!values_ || !samples_ || !entries_) {
        values_.reset();
        samples_.reset();
        entries_.reset();
        channelCount_ = 0;
        return false;
    }
    channelCount_ = channelCount;
    for (size_t k = 0; k < channelCount; ++k) {
        // Channel 2 starts at value 4096, with 2048 values for each channel before it.
        entries_[k].values = values_.get() + k * kSamplesPerRead;
        entries_[k].samples = samples_.get() + k * kSamplesPerRead;
    }
    return true;
}

bool BlockSet::ChainEnabled() {
    firstEnabled_ = nullptr;
    // link points at the pointer to fill next. With channels 0 and 2 enabled, firstEnabled_ gets
    // entry 0, its next gets entry 2, and the last next is set to null.
    ChannelEntry** link = &firstEnabled_;
    for (size_t k = 0; k < channelCount_; ++k) {
        if (!entries_[k].enabled)
            continue;
        *link = &entries_[k];
        link = &entries_[k].next;
    }
    *link = nullptr;
    return firstEnabled_ != nullptr;
}

void BlockSet::Deliver(int32_t samplesRead) {
    // Keeps the count within one channel's slice; a negative count becomes 0.
    int32_t count = std::clamp(samplesRead, 0, kSamplesPerRead);
    for (ChannelEntry* entry = firstEnabled_; entry != nullptr; entry = entry->next) {
        SamplesFromValues(entry->values, entry->samples, count);
        entry->count = count;
        float gain = entry->gain.load(std::memory_order_relaxed);
        if (gain != 1.0f) {
            for (int32_t i = 0; i < count; ++i)
                entry->samples[i] = ApplyGain(entry->samples[i], gain);
        }
        // The length is in bytes: 2048 samples are passed as 4096.
        entry->callback(entry->userData, entry->samples, count * 2);
    }
}

}  // namespace nidaq
