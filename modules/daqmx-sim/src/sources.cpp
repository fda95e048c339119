/*
 * Produces the samples of simulated input channels: silence, tones, noise, synthetic song or the
 * contents of a WAV file. MakeSource turns a channel's configuration into one Source object, whose
 * Generate then fills a block starting at a given sample index. The samples depend on the
 * configuration and the index, not on earlier calls, so splitting a stretch into different blocks
 * gives the same signal. Song and noise get their randomness from hashing seeds with period or
 * sample numbers, and sources of one WAV file can share its decoded samples.
 */
#include "sources.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "wav.h"

namespace daqmxsim {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

uint64_t SplitMix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A small deterministic generator for the song layout.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    double Uniform(double lo, double hi) {
        state_ = SplitMix64(state_);
        // The top 53 bits fill a double's mantissa exactly, so the factor lies in [0, 1).
        return lo + (hi - lo) * static_cast<double>(state_ >> 11) * 0x1.0p-53;
    }
    // Gives 0 to n - 1 for a positive n; the remainder covers a product that rounds up to n
    // itself.
    int Below(int n) { return static_cast<int>(Uniform(0.0, static_cast<double>(n))) % n; }

  private:
    uint64_t state_;
};

class Silence final : public Source {
  public:
    void Generate(int64_t, double* out, size_t count) override { std::fill_n(out, count, 0.0); }
};

class Tone final : public Source {
  public:
    Tone(double frequency, double amplitude, double rate)
        : cyclesPerSample_(frequency / rate), amplitude_(amplitude) {}
    void Generate(int64_t index, double* out, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            const double n = static_cast<double>(index + static_cast<int64_t>(i));
            // Whole cycles are dropped before the sine, which keeps its argument small and precise
            // at large indices. For 1000 Hz at 48000 samples per second, index 12 is a quarter
            // cycle and gives the full amplitude.
            out[i] = amplitude_ * std::sin(kTwoPi * std::fmod(n * cyclesPerSample_, 1.0));
        }
    }

  private:
    double cyclesPerSample_;
    double amplitude_;
};

class Noise final : public Source {
  public:
    Noise(uint64_t seed, double amplitude) : seed_(seed), amplitude_(amplitude) {}
    void Generate(int64_t index, double* out, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            out[i] = NoiseSample(seed_, index + static_cast<int64_t>(i), amplitude_);
        }
    }

  private:
    uint64_t seed_;
    double amplitude_;
};

// Synthetic bird song: one song per period of 60 / songs_per_minute seconds, a few syllables
// (frequency sweeps with a trill and a smooth envelope) separated by short gaps, and silence
// between songs. The layout of each period comes from the seed and the period's number.
class Song final : public Source {
  public:
    Song(uint64_t seed, double songsPerMinute, double amplitude, double rate)
        : seed_(seed), amplitude_(amplitude), rate_(rate) {
        // At 48000 samples per second and 12 songs per minute a period is 240000 samples. The
        // minimum of 1 keeps the division in Generate defined.
        period_ =
            std::max<int64_t>(1, static_cast<int64_t>(std::llround(rate * 60.0 / songsPerMinute)));
    }

    void Generate(int64_t index, double* out, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            const int64_t n = index + static_cast<int64_t>(i);
            const int64_t number = n / period_;
            // The layout is kept until the index enters another period, since drawing it for each
            // sample would be costly. Going back to an earlier period draws the same layout again.
            if (number != layoutNumber_) {
                Layout(number);
            }
            out[i] = Sample(n - number * period_);
        }
    }

  private:
    struct Syllable {
        int64_t start;   // in samples from the start of the period
        int64_t length;  // in samples
        double f0, f1;   // sweep, Hz
        double trillHz, trillDepth;
        double gain;
    };

    void Layout(int64_t number) {
        layoutNumber_ = number;
        syllables_.clear();
        // The period number is hashed into the seed, so each layout can be drawn without the ones
        // before it. The draws below come from one sequence, so adding or reordering one changes
        // the songs that a given seed produces.
        Random random(SplitMix64(seed_ ^ SplitMix64(static_cast<uint64_t>(number))));
        const double periodSeconds = static_cast<double>(period_) / rate_;
        // Both limits shrink with the sample rate, keeping the sweep below half of it and minHz
        // below maxHz, as clamp requires. At 48000 they are 8000 and 1500 Hz, at 4000 they are
        // 1600 and 800 Hz.
        const double maxHz = std::min(8000.0, 0.4 * rate_);
        const double minHz = std::min(1500.0, 0.2 * rate_);
        double t = periodSeconds * random.Uniform(0.05, 0.25);
        const int count = 3 + random.Below(6);
        const int loudest = random.Below(count);
        for (int s = 0; s < count; ++s) {
            // The song starts within the first quarter of the period and a syllable lasts at most
            // half of it, so the first one ends by 75% and is always kept. Later ones are dropped
            // once they would run past 90%, which leaves silence before the next song.
            const double duration = std::min(random.Uniform(0.04, 0.15), 0.5 * periodSeconds);
            if (s > 0 && t + duration > 0.9 * periodSeconds) {
                break;
            }
            Syllable syllable;
            syllable.start = static_cast<int64_t>(t * rate_);
            syllable.length = std::max<int64_t>(2, static_cast<int64_t>(duration * rate_));
            syllable.f0 = random.Uniform(minHz, maxHz);
            syllable.f1 = std::clamp(syllable.f0 * random.Uniform(0.6, 1.6), minHz, maxHz);
            syllable.trillHz = random.Uniform(20.0, 60.0);
            syllable.trillDepth = random.Uniform(0.0, 3.0);
            syllable.gain = s == loudest ? 1.0 : random.Uniform(0.5, 1.0);
            syllables_.push_back(syllable);
            t += duration + random.Uniform(0.02, 0.08);
        }
    }

    double Sample(int64_t inPeriod) const {
        for (const Syllable& s : syllables_) {
            if (inPeriod < s.start || inPeriod >= s.start + s.length) {
                continue;
            }
            const double t = static_cast<double>(inPeriod - s.start) / rate_;
            const double d = static_cast<double>(s.length) / rate_;
            // The squared sine rises from 0 to 1 at the middle and falls back to 0, so syllables
            // start and end without a click.
            const double envelope = std::pow(std::sin(std::numbers::pi * t / d), 2.0);
            // This is the integral of a frequency that moves evenly from f0 to f1 over d, plus the
            // trill. Going from 2000 to 4000 Hz in 0.1 s makes 200 + 100 = 300 cycles. Putting the
            // momentary frequency straight into f * t would overshoot the end of the sweep.
            const double phase = kTwoPi * (s.f0 * t + (s.f1 - s.f0) * t * t / (2.0 * d)) +
                                 s.trillDepth * std::sin(kTwoPi * s.trillHz * t);
            return amplitude_ * s.gain * envelope * std::sin(phase);
        }
        return 0.0;
    }

    uint64_t seed_;
    double amplitude_;
    double rate_;
    int64_t period_ = 1;
    int64_t layoutNumber_ = -1;
    std::vector<Syllable> syllables_;
};

// The samples of one channel of a decoded WAV file, which every source of that file shares.
// A block is copied in runs: up to the end of the file, then (looping) from its start again,
// or silence after the end of a file that does not loop.
class WavSource final : public Source {
  public:
    WavSource(std::shared_ptr<const WavData> wav, int channel, bool loop)
        : wav_(std::move(wav)),
          first_(wav_->samples.data() + channel),
          stride_(static_cast<size_t>(wav_->channels)),
          frames_(static_cast<int64_t>(wav_->Frames())),
          loop_(loop) {}

    void Generate(int64_t index, double* out, size_t count) override {
        // With 1000 looping frames, a block of 300 at index 2900 starts at frame 900, copies 100
        // frames, wraps to 0 and copies 200 more. The test for an empty file avoids a remainder by
        // zero here and an endless loop below.
        int64_t frame = loop_ && frames_ > 0 && index >= 0 ? index % frames_ : index;
        while (count > 0) {
            size_t run = 0;
            if (frame < 0) {  // before the file: silence
                run = static_cast<size_t>(std::min<int64_t>(-frame, static_cast<int64_t>(count)));
                std::fill_n(out, run, 0.0);
            } else if (frame < frames_) {
                run = static_cast<size_t>(
                    std::min<int64_t>(frames_ - frame, static_cast<int64_t>(count)));
                Copy(first_ + static_cast<size_t>(frame) * stride_, out, run);
            } else if (loop_ && frames_ > 0) {
                frame = 0;
                continue;
            } else {  // after the end of a file that does not loop
                std::fill_n(out, count, 0.0);
                return;
            }
            out += run;
            count -= run;
            frame += static_cast<int64_t>(run);
        }
    }

  private:
    // One run of samples; the mono case is a plain widening copy, which the compiler
    // vectorises.
    void Copy(const int16_t* from, double* to, size_t n) const {
        if (stride_ == 1) {
            for (size_t i = 0; i < n; ++i) {
                to[i] = from[i];
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                to[i] = from[i * stride_];
            }
        }
    }

    std::shared_ptr<const WavData> wav_;
    const int16_t* first_;  // frame 0 of the channel
    size_t stride_;         // samples per frame
    int64_t frames_;
    bool loop_;
};

}  // namespace

double NoiseSample(uint64_t seed, int64_t index, double amplitude) {
    // The seed is hashed before the index is mixed in, so that neighbouring seeds do not simply
    // give reordered versions of the same noise.
    const uint64_t h = SplitMix64(SplitMix64(seed) ^ static_cast<uint64_t>(index));
    const double u = static_cast<double>(h >> 11) * 0x1.0p-53;  // [0, 1)
    // Maps [0, 1) to [-1, 1) before scaling: a u of 0.75 gives half the amplitude.
    return amplitude * (2.0 * u - 1.0);
}

// Returns null and fills error when no source can be made; error must not be null. Without a
// cache, each WAV source reads and holds its own copy of the file.
std::unique_ptr<Source> MakeSource(const SourceConfig& config, double rate, WavCache* wavs,
                                   std::string* error) {
    switch (config.kind) {
        case SourceKind::Silence:
            return std::make_unique<Silence>();
        case SourceKind::Tone:
            return std::make_unique<Tone>(config.frequency, config.amplitude, rate);
        case SourceKind::Noise:
            return std::make_unique<Noise>(config.seed, config.amplitude);
        case SourceKind::Song:
            return std::make_unique<Song>(config.seed, config.songsPerMinute, config.amplitude,
                                          rate);
        case SourceKind::Wav: {
            std::string why;
            std::shared_ptr<const WavData> wav;
            if (wavs) {
                wav = wavs->Get(config.path, &why);
            } else if (std::optional<WavData> read = ReadWav16File(config.path, &why)) {
                wav = std::make_shared<const WavData>(std::move(*read));
            }
            if (!wav) {
                *error = config.path + ": " + why;
                return nullptr;
            }
            // Channels count from 0, so a file with two channels accepts 0 and 1. WavSource relies
            // on this check, as it adds the channel to the sample pointer untested.
            if (config.fileChannel >= wav->channels) {
                *error = config.path + ": has no channel " + std::to_string(config.fileChannel);
                return nullptr;
            }
            return std::make_unique<WavSource>(std::move(wav), config.fileChannel, config.loop);
        }
    }
    *error = "unknown source kind";
    return nullptr;
}

}  // namespace daqmxsim
