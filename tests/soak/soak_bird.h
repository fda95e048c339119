#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "birds/bird.h"
#include "birds/bird_statistics.h"
#include "birds/control_links.h"
#include "engine/input_group.h"
#include "platform/guid.h"

namespace warblex::soak {

// Status lines that only count, so that a long run holds no more memory at its end than after
// its first cycles.
class CountingStatusLines : public BirdStatusLines {
  public:
    void ClearStatusLines() override {}
    void AddStatusLine(const std::string&, bool) override { ++lines; }
    int64_t lines = 0;
};

// A bird control without a window: notifications are not posted, status lines are counted.
class SoakControl : public BirdControlLink {
  public:
    platform::WindowHandle NotificationWindow() const override { return platform::kNoWindow; }
    BirdStatusLines* StatusLines() override { return &status; }
    CountingStatusLines status;
};

// An active bird with its own temporary and completed folders under `root`.
struct SoakBird {
    SoakBird(const std::filesystem::path& root, const std::string& name) {
        temp = root / (name + "-temp");
        completed = root / (name + "-completed");
        std::filesystem::create_directories(temp);
        std::filesystem::create_directories(completed);
        bird.SetControl(&control);
        bird.SetStringValue(StringValueId::Name, name);
        bird.SetStringValue(StringValueId::TempPath, temp.string());
        bird.SetStringValue(StringValueId::CompletedPath, completed.string());
        bird.SetLongValue(LongValueId::Mode, BirdMode::Active);
    }
    ~SoakBird() { bird.SetControl(nullptr); }
    SoakBird(const SoakBird&) = delete;
    SoakBird& operator=(const SoakBird&) = delete;

    uint64_t BytesProcessed() const { return bird.Statistics().bytesProcessed.load(); }

    SoakControl control;
    std::filesystem::path temp;
    std::filesystem::path completed;
    Bird bird;
};

// The running group that `bird` belongs to, or null.
template <typename Groups>
const InputGroup* GroupOf(const Groups& groups, const Bird& bird) {
    for (const auto& group : groups) {
        if (group->HasMember(&bird))
            return group.get();
    }
    return nullptr;
}

// `prefix` and a fresh GUID: a folder name no other run, build or test uses at the same time.
inline std::string UniqueName(const std::string& prefix) {
    return prefix + "-" + platform::GuidText(platform::NewGuid());
}

// Removes the files of `folder`; the number of recordings among them.
inline int64_t RemoveFilesOf(const std::filesystem::path& folder) {
    int64_t count = 0;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    for (const auto& file : files) {
        std::error_code error;
        // The recording log beside the recordings goes too, but is no recording.
        if (std::filesystem::remove(file, error) && file.filename() != "recordings.jsonl")
            ++count;
    }
    return count;
}

}  // namespace warblex::soak
