#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "modules/common/byte_source.h"

namespace module_common {

// Reads the samples of a PCM WAV file the way the player needs them.
//
// Accepted: "RIFF", a size (not used), "WAVE", then a "fmt " chunk with format tag 1, and
// immediately after the "fmt " chunk (at 20 + its size) the "data" chunk. Everything from the
// data start to the end of the file is taken as signed 16-bit little-endian mono samples,
// whatever the channel count and sample size in "fmt " say, and whatever the data size says.
// Any other chunk between "fmt " and "data" is not looked through: such files are rejected.
class WavReader {
  public:
    // Samples read from the source at a time.
    static constexpr size_t kBlockSamples = 4096;

    // The source must outlive the reader.
    explicit WavReader(const ByteSource& source) : source_(source) {}
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    // Checks the header; false rejects the file.
    bool Open();
    int64_t SampleCount() const { return sampleCount_; }
    // Reads up to `count` samples following those read before: the count read, 0 at the end,
    // -1 when the source fails.
    int64_t Read(int16_t* samples, size_t count);

  private:
    bool LoadBlockHolding(int64_t sample);

    const ByteSource& source_;
    int64_t dataStart_ = 0;
    int64_t sampleCount_ = 0;
    int64_t nextSample_ = 0;
    std::array<uint8_t, kBlockSamples * 2> block_{};
    int64_t blockFirst_ = -1;  // sample index of block_[0]; -1 when nothing is loaded
    int64_t blockSamples_ = 0;
};

}  // namespace module_common
