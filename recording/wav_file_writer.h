#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/local_time.h"
#include "recording/processing_element.h"

namespace warblex {

struct BirdStatistics;

// When a recording started and how much of the pre-buffer its file begins with: what its line
// in the recording log needs of its start; and where its first sample lies in the audio its
// recorder has heard (RecordingOutcome::firstSample).
struct RecordingStartFacts {
    platform::LocalTime time;
    uint32_t preBufferSamples = 0;
    int64_t firstSample = 0;
};

static_assert(std::endian::native == std::endian::little,
              "the WAV header record is written as it lies in memory");

// The 44-byte header of every WAV file the system writes, in file layout.
struct WavHeader {
    char riff[4];
    uint32_t riffSize;  // data bytes + 36
    char wave[4];
    char fmt[4];
    uint32_t formatSize;
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSecond;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    char data[4];
    uint32_t dataSize;
};
static_assert(sizeof(WavHeader) == 44);

// The header with its constant fields, both sizes set for `dataBytes` of samples.
WavHeader MakeWavHeader(uint32_t dataBytes);

// Sizes written into the header while a recording runs. Close patches the true ones; until then
// a file left behind by a killed process must still open in ordinary readers. 0x7FFFF000 is
// the "length unknown" marker that sox itself writes and recognises; libsndfile caps a data
// size beyond the end of the file at the file's length. Both therefore read every sample that
// reached the disk.
inline constexpr uint32_t kProvisionalDataSize = 0x7FFFF000u;

// The largest data size a WAV file can describe (RIFF size = data + 36 in 32 bits), rounded
// down to whole samples.
inline constexpr uint32_t kMaxWavDataBytes = (0xFFFFFFFFu - 36u) & ~1u;

// Writes one recording: creates the file in the temporary folder, appends blocks straight
// through (one write per block, no buffering), patches the header on close, and at the end
// deletes the file or moves it to its final place.
//
// A write that fails (a full disk, a vanished folder) loses its block but never the file: the
// next block goes where the failed one began, and the header patched on close describes only
// the samples that reached the disk, so a kept file is always whole. Each failure is counted in
// the bird's totals, so that it does not go unnoticed.
//
// Used by one thread at a time; takes no lock.
// `path` with "_<copy>" before its extension: "a/b.wav", 2 gives "a/b_2.wav".
std::string NumberedPath(const std::string& path, int copy);

class WavFileWriter : public ProcessingElement {
  public:
    // Numbered names tried after the plain one.
    static constexpr int kMaxNameCopies = 100;

    // `maxDataBytes` bounds the data so the header can always describe it; blocks that would go
    // beyond it are refused (neither written nor counted).
    explicit WavFileWriter(uint32_t maxDataBytes = kMaxWavDataBytes);
    ~WavFileWriter() override;

    // Appends a block of at least 2 bytes while a file is open and the writer is enabled.
    // Answers the next element's result, else the bytes accepted.
    int32_t Process(std::span<const int16_t> block) override;

    // Creates `tempPath` and writes the header. An existing file is never touched: the writer
    // takes the first free numbered name instead (NumberedPath of both paths). False when the
    // file cannot be created; the writer then writes and counts nothing.
    virtual bool Open(const std::string& tempPath, const std::string& finalPath);
    // Closes the file and deletes it.
    virtual void Discard();
    // Closes the file and moves it to the final path; when that fails (a file of that name
    // exists, the completed folder is missing or read-only) it stays, complete, in the
    // temporary folder. A file that none of the recording reached (ReachedDisk) is deleted
    // instead. False when the file was not moved.
    virtual bool Keep();
    // Whether the file holds the recording: its header and, when anything was accepted, some
    // of the audio. A recording on a full disk may hold nothing.
    virtual bool ReachedDisk() const {
        return headerWritten_ && (bytesOnDisk_ > 0 || bytesWritten_ == 0);
    }

    // Where failed writes are counted; null (the default) counts nothing. Set before Open.
    void SetStatistics(BirdStatistics* statistics) { statistics_ = statistics; }

    // False for a writer that only counts: it never has a file to keep or delete.
    virtual bool WritesFiles() const { return true; }

    // Starts the cut-off timer: the limit is `milliseconds` in whole seconds, as bytes.
    void ArmCutOff(uint32_t milliseconds);

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    // Data bytes accepted, written or not: the recording's length for durations and cut-offs.
    uint32_t bytesWritten() const { return bytesWritten_; }
    // Data bytes that reached the file; the header is patched with this.
    uint32_t bytesOnDisk() const { return bytesOnDisk_; }
    uint32_t bytesSinceCutOffArmed() const { return bytesSinceCutOffArmed_; }
    uint32_t cutOffLimitBytes() const { return cutOffLimitBytes_; }
    const std::string& tempPath() const { return tempPath_; }
    const std::string& finalPath() const { return finalPath_; }
    // How the recording started, for its log line; whoever opens the writer sets it.
    void SetStartFacts(const RecordingStartFacts& start) { startFacts_ = start; }
    const RecordingStartFacts& startFacts() const { return startFacts_; }

  protected:
    // Starts the counts of a new recording from 0 (bytes accepted, the cut-off timer).
    void ResetCounts() {
        bytesWritten_ = 0;
        bytesSinceCutOffArmed_ = 0;
        cutOffLimitBytes_ = 0;
    }
    // True when a block of `bytes` is accepted and counted.
    bool Accept(int32_t bytes);

    uint32_t bytesWritten_ = 0;
    bool enabled_ = false;
    std::string tempPath_;
    std::string finalPath_;

  private:
    // Patches the sizes into the header and closes the file, if one is open.
    void Close();
    void CountWriteFailure();

    const uint32_t maxDataBytes_;
    BirdStatistics* statistics_ = nullptr;
    uint32_t bytesOnDisk_ = 0;
    bool headerWritten_ = false;
    bool writeFailed_ = false;
    platform::File file_;
    WavHeader header_;
    uint32_t cutOffLimitBytes_ = 0;
    uint32_t bytesSinceCutOffArmed_ = 0;
    RecordingStartFacts startFacts_;
};

}  // namespace warblex
