/*
 * Decoded files are kept by path together with the stamp taken before reading, and that stamp must
 * still match for the copy to be handed out again. The lock covers just the map lookup and the
 * store, so two threads missing on one path may both read it, and the later store replaces the
 * earlier.
 */
#include "wav_cache.h"

#include <optional>
#include <system_error>
#include <utility>

namespace daqmxsim {

FileStamp FileStamp::Of(const std::string& path) {
    FileStamp stamp;
    std::error_code ec;
    stamp.time = std::filesystem::last_write_time(path, ec);
    // A missing file ends here with exists false, so Get neither looks it up nor stores it.
    if (ec) {
        return stamp;
    }
    stamp.size = std::filesystem::file_size(path, ec);
    stamp.exists = !ec;
    return stamp;
}

std::shared_ptr<const WavData> WavCache::Get(const std::string& path, std::string* error) {
    const FileStamp before = FileStamp::Of(path);
    if (before.exists) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(path);
        if (it != entries_.end() && it->second.stamp == before) {
            return it->second.wav;
        }
    }
    std::optional<WavData> wav = ReadWav16File(path, error);
    if (!wav) {
        return nullptr;
    }
    auto shared = std::make_shared<const WavData>(std::move(*wav));
    // A file that changed while it was read is used for this load but not kept.
    if (before.exists && FileStamp::Of(path) == before) {
        std::lock_guard lock(mutex_);
        entries_[path] = Entry{before, shared};
    }
    return shared;
}

void WavCache::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace daqmxsim
