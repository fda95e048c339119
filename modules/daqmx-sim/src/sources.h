#pragma once

// The signals of input channels. A source is a function of the sample index, so that a read
// of any length anywhere in the signal gives the same values; values are in 16-bit sample
// units, as doubles.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "store.h"
#include "wav_cache.h"

namespace daqmxsim {

class Source {
  public:
    virtual ~Source() = default;
    // Writes the samples index, index + 1, ..., index + count - 1 to out.
    virtual void Generate(int64_t index, double* out, size_t count) = 0;
};

// Builds the source a channel's configuration describes, for a task running at `rate`.
// A WAV source takes its file from `wavs` (read there when it is not cached), or reads it
// itself when `wavs` is null. Nothing, with a reason in *error, when that fails.
std::unique_ptr<Source> MakeSource(const SourceConfig& config, double rate, WavCache* wavs,
                                   std::string* error);

// The noise generator, exposed for tests: uniform in [-amplitude, amplitude], a pure function
// of seed and index.
double NoiseSample(uint64_t seed, int64_t index, double amplitude);

}  // namespace daqmxsim
