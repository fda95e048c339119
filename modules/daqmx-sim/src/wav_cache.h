#pragma once

// The decoded WAV files of the sources, shared by every channel, task and load that names the
// same file: starting a capture loads its task several times (device listing, stream checks,
// the capture itself), and each load would otherwise read and decode every source again and
// keep a copy of its own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "wav.h"

namespace daqmxsim {

// What tells whether a file has changed since it was read: its time and size, when it exists.
struct FileStamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;

    static FileStamp Of(const std::string& path);
};

class WavCache {
  public:
    // The decoded file at `path`: the cached one while the file's modification time and size
    // are those it was read with, otherwise read afresh. Nothing, with a reason in *error,
    // when the file cannot be read or parsed (failures are not kept, so that the next load
    // tries again). Thread-safe; a read runs outside the lock, so loads of other files do not
    // wait for it.
    std::shared_ptr<const WavData> Get(const std::string& path, std::string* error);

    // Forgets every file; sources made from them keep theirs.
    void Clear();

  private:
    struct Entry {
        FileStamp stamp;
        std::shared_ptr<const WavData> wav;
    };

    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace daqmxsim
