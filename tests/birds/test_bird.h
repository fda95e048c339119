#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "birds/bird.h"
#include "fake_links.h"

namespace warblex::testing {

// A bird for tests that run the engine: its control's window lives on the test's thread, and
// it has its own temporary and completed folders under `root`.
struct TestBird {
    TestBird(const std::filesystem::path& root, const std::string& name)
        : temp(root / (name + "-temp")), completed(root / (name + "-completed")) {
        std::filesystem::create_directories(temp);
        std::filesystem::create_directories(completed);
        control.window = window.window;
        bird.SetControl(&control);
        bird.SetStringValue(StringValueId::Name, name);
        bird.SetStringValue(StringValueId::TempPath, temp.string());
        bird.SetStringValue(StringValueId::CompletedPath, completed.string());
        bird.SetLongValue(LongValueId::Mode, BirdMode::Active);
    }
    ~TestBird() { bird.SetControl(nullptr); }
    TestBird(const TestBird&) = delete;
    TestBird& operator=(const TestBird&) = delete;

    // The bird codes that reached the window, in arrival order.
    std::vector<int32_t> Codes() const { return window.Codes(BirdEventMessage()); }
    int Count(BirdEvent code) const {
        const std::vector<int32_t> codes = Codes();
        return static_cast<int>(std::count(codes.begin(), codes.end(), static_cast<int32_t>(code)));
    }
    // Every status line, joined.
    std::string Status() const {
        std::string all;
        for (const std::string& line : control.status.lines)
            all += line;
        return all;
    }
    // Every sample is a peak; each file is cut after `cutOffMs` and kept.
    void RecordShortFiles(int32_t cutOffMs) {
        bird.SetLongValue(LongValueId::PeakThreshold, 1);
        bird.SetLongValue(LongValueId::PeakComparator, 1);
        bird.SetLongValue(LongValueId::RecordingCutOff, cutOffMs);
        bird.SetLongValue(LongValueId::HighPassFilter, 0);
    }

    MessageLog window;
    FakeBirdControl control;
    std::filesystem::path temp;
    std::filesystem::path completed;
    Bird bird;
};

// The regular files of a folder, by name; none when it does not exist.
inline std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // The recording log lies beside the recordings.
        if (entry.is_regular_file() && entry.path().filename() != "recordings.jsonl")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace warblex::testing
