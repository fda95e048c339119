#include "recording/wav_file_writer.h"

#include <cstring>
#include <limits>

#include "birds/bird_statistics.h"
#include "recording/audio_format.h"

namespace warblex {

WavHeader MakeWavHeader(uint32_t dataBytes) {
    WavHeader header;
    std::memcpy(header.riff, "RIFF", 4);
    header.riffSize = dataBytes + 36u;
    std::memcpy(header.wave, "WAVE", 4);
    std::memcpy(header.fmt, "fmt ", 4);
    header.formatSize = 16;
    header.formatTag = 1;  // PCM
    header.channels = 1;
    header.samplesPerSecond = kSampleRate;
    header.bytesPerSecond = kBytesPerSecond;
    header.blockAlign = kBytesPerSample;
    header.bitsPerSample = 16;
    std::memcpy(header.data, "data", 4);
    header.dataSize = dataBytes;
    return header;
}

std::string NumberedPath(const std::string& path, int copy) {
    const std::string suffix = "_" + std::to_string(copy);
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

WavFileWriter::WavFileWriter(uint32_t maxDataBytes)
    : maxDataBytes_(maxDataBytes), header_(MakeWavHeader(0)) {}

WavFileWriter::~WavFileWriter() {
    Close();
}

bool WavFileWriter::Accept(int32_t bytes) {
    if (bytes < 2)
        return false;
    const uint32_t size = static_cast<uint32_t>(bytes);
    if (size > maxDataBytes_ - bytesWritten_)
        return false;
    bytesWritten_ += size;
    bytesSinceCutOffArmed_ += size;
    return true;
}

int32_t WavFileWriter::Process(std::span<const int16_t> block) {
    if (!file_.IsOpen() || !enabled_)
        return 0;
    const int32_t bytes = ByteCountOf(block);
    const bool accepted = Accept(bytes);
    if (accepted) {
        if (file_.Write(block.data(), static_cast<size_t>(bytes))) {
            bytesOnDisk_ += static_cast<uint32_t>(bytes);
        } else {
            // Part of the block may be on disk; the next block overwrites it so that the data
            // stays whole samples, in order. The recording goes on (its length still counts
            // the lost block), since the disk may have room again for the next one.
            CountWriteFailure();
            writeFailed_ = true;
            file_.Seek(static_cast<int64_t>(sizeof header_) + bytesOnDisk_,
                       platform::File::Origin::Begin);
        }
    }
    if (next != nullptr)
        return next->Process(block);
    return accepted ? bytes : 0;
}

bool WavFileWriter::Open(const std::string& tempPath, const std::string& finalPath) {
    Close();
    // A previous file stays where it is; this writer no longer answers for it.
    tempPath_.clear();
    bytesWritten_ = 0;
    bytesOnDisk_ = 0;
    headerWritten_ = false;
    writeFailed_ = false;
    finalPath_ = finalPath;
    header_ = MakeWavHeader(kProvisionalDataSize);
    // Never over an existing file: that would be another recording (or anything else). Names
    // are unique to the millisecond; a recording that starts in the same millisecond as one
    // whose file is in either folder takes the next free "_2", "_3", ... name instead, so
    // that it can also be moved when it is kept.
    std::string temp = tempPath;
    bool opened = false;
    for (int copy = 1; !opened && copy <= kMaxNameCopies; ++copy) {
        temp = copy == 1 ? tempPath : NumberedPath(tempPath, copy);
        finalPath_ = copy == 1 ? finalPath : NumberedPath(finalPath, copy);
        if (!finalPath_.empty() && platform::FileExists(finalPath_))
            continue;
        opened = file_.Open(temp, platform::File::Create::New);
        if (!opened && !platform::FileExists(temp))
            break;  // not a name taken: the folder is missing, full or read-only
    }
    if (!opened) {
        finalPath_ = finalPath;
        CountWriteFailure();
        return false;
    }
    headerWritten_ = file_.Write(&header_, sizeof header_);
    if (!headerWritten_) {
        CountWriteFailure();
        writeFailed_ = true;
    }
    file_.Seek(sizeof header_, platform::File::Origin::Begin);
    tempPath_ = temp;
    return true;
}

void WavFileWriter::Close() {
    if (!file_.IsOpen())
        return;
    if (writeFailed_) {
        // Cut off what a failed write may have left beyond the last whole block.
        file_.Seek(static_cast<int64_t>(sizeof header_) + bytesOnDisk_,
                   platform::File::Origin::Begin);
        file_.TruncateHere();
    }
    header_ = MakeWavHeader(bytesOnDisk_);
    file_.Seek(0, platform::File::Origin::Begin);
    if (!file_.Write(&header_, sizeof header_))
        CountWriteFailure();
    file_.Close();
}

void WavFileWriter::CountWriteFailure() {
    if (statistics_ != nullptr)
        statistics_->writeFailures.fetch_add(1, std::memory_order_relaxed);
}

void WavFileWriter::Discard() {
    Close();
    // Only a file this writer created is deleted; a writer whose Open failed has no path.
    if (!tempPath_.empty())
        platform::DeleteFile(tempPath_);
    tempPath_.clear();
}

bool WavFileWriter::Keep() {
    if (!tempPath_.empty() && !ReachedDisk()) {
        // Nothing of the recording is on the disk (a full disk, a folder gone): a file with no
        // audio, perhaps with a broken header, is no recording to keep.
        Discard();
        return false;
    }
    Close();
    const bool moved = !tempPath_.empty() && platform::MoveFileNoReplace(tempPath_, finalPath_);
    tempPath_.clear();
    return moved;
}

void WavFileWriter::ArmCutOff(uint32_t milliseconds) {
    bytesSinceCutOffArmed_ = 0;
    // Single-precision 0.001 and truncation, so 1999 ms arms the same limit as 1000 ms.
    const float seconds = static_cast<float>(milliseconds) * 0.001f;
    const uint64_t limit = static_cast<uint64_t>(seconds) * kBytesPerSecond;
    // Holds beyond 13.5 hours do not fit the 32-bit counter; they saturate instead of wrapping
    // round to a short limit.
    cutOffLimitBytes_ = limit > std::numeric_limits<uint32_t>::max()
                            ? std::numeric_limits<uint32_t>::max()
                            : static_cast<uint32_t>(limit);
}

}  // namespace warblex
