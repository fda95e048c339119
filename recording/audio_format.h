#pragma once

#include <cstddef>
#include <cstdint>

namespace warblex {

// The one audio format inside the system: signed 16-bit little-endian mono PCM at 44100 Hz.
inline constexpr uint32_t kSampleRate = 44100;
inline constexpr uint32_t kBytesPerSample = 2;
inline constexpr uint32_t kBytesPerSecond = kSampleRate * kBytesPerSample;  // 88200

// Largest block a recorder is handed: a stereo splitter's piece (a device's own blocks are
// smaller, 2048 samples for wb_Nidaq).
inline constexpr size_t kLargestBlockSamples = 128000;

// Milliseconds of audio in `bytes`, truncated toward zero. Computed in 64 bits so that a
// recording of several hours cannot overflow the product.
inline constexpr uint32_t MillisecondsOfBytes(uint32_t bytes) {
    return static_cast<uint32_t>(static_cast<uint64_t>(bytes) * 1000u / kBytesPerSecond);
}

// Milliseconds of `samples` mono samples, truncated toward zero.
inline constexpr uint32_t MillisecondsOfSamples(uint32_t samples) {
    return static_cast<uint32_t>(static_cast<uint64_t>(samples) * 1000u / kSampleRate);
}

}  // namespace warblex
