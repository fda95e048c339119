#pragma once

// The synthetic bird song of the benchmarks: one song every ten seconds of 44100 Hz mono audio,
// over a faint noise floor. Each ten-second period is a pure function of its index, so a
// shorter file is an exact prefix of a longer one and a benchmark can render any stretch of it.
//
// A song is 3 to 8 syllables (40 to 150 ms each, 20 to 60 ms apart): a frequency sweep between
// 2 and 7 kHz with a 40 Hz trill under a smooth envelope; the loudest syllable of a song peaks
// at 20000, the others between 10000 and 20000. Between songs the signal stays below 200.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace warblex::bench {

inline constexpr uint32_t kSongRate = 44100;
inline constexpr int64_t kSongPeriodFrames = 10 * kSongRate;

// A small, fixed pseudo-random sequence (splitmix64), so that the song never depends on the
// standard library's generators.
class SongRandom {
  public:
    explicit SongRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high).
    double Uniform(double low, double high) {
        return low + (high - low) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
    }

  private:
    uint64_t state_;
};

// Renders period `period` (kSongPeriodFrames samples) into `out`.
inline void RenderSongPeriod(int64_t period, int16_t* out) {
    SongRandom random(0x5EEDull * 1000003ull + static_cast<uint64_t>(period));
    // The noise floor: uniform in [-150, 150].
    uint64_t noise = random.Next() | 1;
    for (int64_t i = 0; i < kSongPeriodFrames; ++i) {
        noise ^= noise << 13;
        noise ^= noise >> 7;
        noise ^= noise << 17;
        out[i] = static_cast<int16_t>(static_cast<int64_t>(noise % 301) - 150);
    }
    const int syllables = 3 + static_cast<int>(random.Next() % 6);
    const int loudest = static_cast<int>(random.Next() % static_cast<uint64_t>(syllables));
    double start = random.Uniform(0.5, 3.0);  // seconds into the period
    for (int s = 0; s < syllables; ++s) {
        const double duration = random.Uniform(0.040, 0.150);
        const double from = random.Uniform(2000.0, 7000.0);
        const double to = random.Uniform(2000.0, 7000.0);
        const double peak = s == loudest ? 20000.0 : random.Uniform(10000.0, 20000.0);
        const int64_t first = static_cast<int64_t>(start * kSongRate);
        const int64_t frames = static_cast<int64_t>(duration * kSongRate);
        double phase = 0;
        for (int64_t n = 0; n < frames && first + n < kSongPeriodFrames; ++n) {
            const double x = static_cast<double>(n) / static_cast<double>(frames);
            const double trill = 300.0 * std::sin(2 * std::numbers::pi * 40.0 * n / kSongRate);
            phase += 2 * std::numbers::pi * (from + (to - from) * x + trill) / kSongRate;
            const double envelope = std::sin(std::numbers::pi * x);
            const double value = out[first + n] + peak * envelope * envelope * std::sin(phase);
            out[first + n] =
                static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
        }
        start += duration + random.Uniform(0.020, 0.060);
    }
}

}  // namespace warblex::bench
