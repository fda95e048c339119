#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace module_common {

// The samples of one sound, prepared once so that each playback only reads them back: a
// headerless file of 64-bit little-endian floating-point numbers, one per sample, each holding
// the sample's integer value. The file is opened exclusively and deleted when closed, so it
// never outlives the player that made it.
class SampleFile {
  public:
    static constexpr int kCreateAttempts = 100;

    SampleFile() = default;
    SampleFile(const SampleFile&) = delete;
    SampleFile& operator=(const SampleFile&) = delete;

    // Creates an empty file "<folder><GUID>.64tmp"; up to kCreateAttempts names are tried.
    bool Create(const std::string& folder);
    // Fills the file with the samples of a WAV file. False when the WAV file is rejected or
    // gives no sample.
    bool ConvertFrom(const std::string& wavPath);
    bool Rewind();
    // Reads up to `size` bytes; the count read, 0 at the end, -1 on failure.
    int64_t Read(void* data, size_t size) { return file_.Read(data, size); }
    bool IsOpen() const { return file_.IsOpen(); }
    void Close() { file_.Close(); }

  private:
    platform::File file_;
};

}  // namespace module_common
