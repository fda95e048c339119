/*
 * Sets up birds for the recording tests and collects the notifications they post. A TestBird links
 * its bird to a NotificationCollector, whose window procedure stores event codes when Codes()
 * pumps the queue. Because that queue belongs to a thread, the collector must be created, read and
 * destroyed on the same one.
 */
#include "tests/recording/bird_fixture.h"

#include "birds/notifications.h"

namespace warblex::test {

NotificationCollector::NotificationCollector() {
    window_ = platform::CreateWindow([this](platform::WindowHandle, platform::MessageId message,
                                            platform::WParam wParam,
                                            platform::LParam) -> platform::LResult {
        // The code travels in wParam; other messages are ignored.
        if (message == BirdEventMessage())
            codes_.push_back(static_cast<int>(wParam));
        return 0;
    });
}

NotificationCollector::~NotificationCollector() {
    platform::DestroyWindow(window_);
}

std::vector<int> NotificationCollector::Codes() {
    platform::Message message;
    while (platform::PeekMessage(message, platform::PeekMode::kRemove)) {
        platform::DispatchMessage(message);
    }
    // Returns a copy of everything since creation; reading does not clear the list.
    return codes_;
}

TestBird::TestBird(const TestFolder& folder, const std::string& name, int32_t mode)
    : tempFolder(folder.Subfolder(name + "-temp")),
      completedFolder(folder.Subfolder(name + "-done")) {
    bird.SetControl(&control);
    BirdSettings& settings = bird.Settings();
    settings.SetStringValue(StringValueId::Name, name);
    settings.SetStringValue(StringValueId::TempPath, tempFolder);
    settings.SetStringValue(StringValueId::CompletedPath, completedFolder);
    settings.WriteModeDirectly(mode);
    settings.WriteHighPassFilterDirectly(0);
}

// Members go in reverse order, the collector before the bird, so the link is cut first; otherwise
// the bird would hold a pointer to a destroyed collector.
TestBird::~TestBird() {
    bird.Settings().DetachAllListeners();
    bird.SetControl(nullptr);
}

// Noon is 43200 seconds into the day; with 1 second and 250 ms that gives the 43201250 in
// kFixedBaseName.
platform::LocalTime FixedClock() {
    platform::LocalTime time;
    time.year = 2026;
    time.month = 12;
    time.day = 7;
    time.hour = 12;
    time.minute = 0;
    time.second = 1;
    time.millisecond = 250;
    return time;
}

// Block(4, 0, 2, 30000) gives 30000, 30000, 0, 0; more peaks than samples fill just the block.
std::vector<int16_t> Block(size_t count, int16_t quiet, size_t peaks, int16_t peakValue) {
    std::vector<int16_t> block(count, quiet);
    for (size_t i = 0; i < peaks && i < count; ++i)
        block[i] = peakValue;
    return block;
}

}  // namespace warblex::test
