/*
 * Checks a WAV header, then hands out the samples in order through a one-block cache. Open sets
 * the data start and sample count that Read relies on, so it must come first; after a failed Open
 * the count stays 0 and Read reports the end. Read loads another block when the next sample lies
 * outside the current one.
 */
#include "modules/common/wav_reader.h"

#include <algorithm>
#include <cstring>

namespace module_common {
namespace {

constexpr int64_t kFmtHeaderOffset = 12;
constexpr int64_t kFormatTagOffset = 20;
constexpr int64_t kChunkHeaderSize = 8;
constexpr uint16_t kFormatPcm = 1;

uint32_t Uint32At(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool ReadExactly(const ByteSource& source, int64_t offset, void* data, size_t size) {
    return source.ReadAt(offset, data, size) == static_cast<int64_t>(size);
}

}  // namespace

bool WavReader::Open() {
    sampleCount_ = 0;
    nextSample_ = 0;
    blockFirst_ = -1;
    int64_t size = source_.Size();
    if (size < 0)
        return false;

    // "RIFF" size "WAVE" "fmt " fmt-size format-tag
    uint8_t head[22];
    if (size < static_cast<int64_t>(sizeof head) || !ReadExactly(source_, 0, head, sizeof head)) {
        return false;
    }
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 ||
        std::memcmp(head + kFmtHeaderOffset, "fmt ", 4) != 0) {
        return false;
    }
    // Held in 64 bits so that adding the offsets to a size near 4 GiB cannot overflow.
    int64_t fmtSize = Uint32At(head + kFmtHeaderOffset + 4);
    uint16_t formatTag = static_cast<uint16_t>(head[20] | head[21] << 8);
    if (formatTag != kFormatPcm)
        return false;

    // The data chunk must follow the fmt chunk at once.
    int64_t dataHeader = kFormatTagOffset + fmtSize;
    // A fmt size of 16 puts the data header at 36 and the first sample at 44.
    if (dataHeader + kChunkHeaderSize > size)
        return false;
    uint8_t chunkId[4];
    if (!ReadExactly(source_, dataHeader, chunkId, sizeof chunkId))
        return false;
    if (std::memcmp(chunkId, "data", 4) != 0)
        return false;

    dataStart_ = dataHeader + kChunkHeaderSize;
    // An odd last byte is dropped: 7 bytes give 3 samples.
    sampleCount_ = (size - dataStart_) / 2;
    return true;
}

bool WavReader::LoadBlockHolding(int64_t sample) {
    // Blocks start at multiples of 4096, so sample 5000 loads the block from 4096; the last block
    // may be shorter.
    int64_t first = sample - sample % static_cast<int64_t>(kBlockSamples);
    int64_t count = std::min<int64_t>(kBlockSamples, sampleCount_ - first);
    if (!ReadExactly(source_, dataStart_ + first * 2, block_.data(),
                     static_cast<size_t>(count) * 2)) {
        // A failed read may have overwritten part of the block, so it no longer counts as loaded.
        blockFirst_ = -1;
        return false;
    }
    blockFirst_ = first;
    blockSamples_ = count;
    return true;
}

int64_t WavReader::Read(int16_t* samples, size_t count) {
    size_t done = 0;
    while (done < count && nextSample_ < sampleCount_) {
        bool inBlock = blockFirst_ >= 0 && nextSample_ >= blockFirst_ &&
                       nextSample_ < blockFirst_ + blockSamples_;
        // Fails the whole call, even when samples were already copied in it.
        if (!inBlock && !LoadBlockHolding(nextSample_))
            return -1;
        const uint8_t* bytes = block_.data() + (nextSample_ - blockFirst_) * 2;
        samples[done++] = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
        ++nextSample_;
    }
    return static_cast<int64_t>(done);
}

}  // namespace module_common
