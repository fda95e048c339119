#pragma once

#include <memory>
#include <string>
#include <vector>

#include "birds/bird.h"
#include "platform/local_time.h"
#include "platform/window.h"
#include "tests/recording/test_folder.h"

namespace warblex::test {

// A bird control stand-in: a window on the creating thread that collects the bird's
// notification codes.
class NotificationCollector : public BirdControlLink {
  public:
    NotificationCollector();
    ~NotificationCollector() override;
    platform::WindowHandle NotificationWindow() const override { return window_; }
    BirdStatusLines* StatusLines() override { return nullptr; }
    // The codes posted so far (from any thread), in posting order; pumps this thread's queue.
    std::vector<int> Codes();

  private:
    platform::WindowHandle window_ = platform::kNoWindow;
    std::vector<int> codes_;
};

// A bird with its own folders and a collector, set up for recording with the high-pass filter
// off (so that detection sees the samples made by the test).
struct TestBird {
    TestBird(const TestFolder& folder, const std::string& name, int32_t mode = BirdMode::Active);
    ~TestBird();

    Bird bird;
    NotificationCollector control;
    std::string tempFolder;
    std::string completedFolder;

    std::vector<std::string> TempFiles() const { return TestFolder::FilesIn(tempFolder); }
    std::vector<std::string> CompletedFiles() const { return TestFolder::FilesIn(completedFolder); }
};

// 7 December 2026, 12:00:01.250 local time: files are named ..._December_07_2026_43201250.
platform::LocalTime FixedClock();
inline constexpr const char* kFixedBaseName = "December_07_2026_43201250";

// A block of `count` samples of `quiet` with `peaks` samples of `peakValue` at its start.
std::vector<int16_t> Block(size_t count, int16_t quiet = 0, size_t peaks = 0,
                           int16_t peakValue = 30000);

}  // namespace warblex::test
