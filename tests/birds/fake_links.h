#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "birds/control_links.h"
#include "platform/thread.h"
#include "platform/window.h"

namespace warblex::testing {

// Status lines that remember what the bird wrote.
class FakeStatusLines : public BirdStatusLines {
  public:
    void ClearStatusLines() override {
        lines.clear();
        ++clears;
    }
    void AddStatusLine(const std::string& text, bool newLine) override {
        lines.push_back(newLine ? text + "\r\n" : text);
    }

    std::vector<std::string> lines;
    int clears = 0;
};

// A bird control with an optional window and status lines.
class FakeBirdControl : public BirdControlLink {
  public:
    platform::WindowHandle NotificationWindow() const override { return window.load(); }
    BirdStatusLines* StatusLines() override { return hasStatusLines ? &status : nullptr; }

    std::atomic<platform::WindowHandle> window{platform::kNoWindow};
    bool hasStatusLines = true;
    FakeStatusLines status;
};

class FakeEngineControl : public EngineControlLink {
  public:
    platform::WindowHandle NotificationWindow() const override { return window.load(); }
    std::atomic<platform::WindowHandle> window{platform::kNoWindow};
};

// A panel that records every call as a short text, e.g. "show 1 2", "forward 15 500",
// "name Robin".
class FakePanel : public BirdPanelLink {
  public:
    void ShowDisplay(int32_t mode, int32_t kind) override {
        calls.push_back("show " + std::to_string(mode) + " " + std::to_string(kind));
    }
    void ForwardToDisplay(int32_t settingId, int32_t value) override {
        calls.push_back("forward " + std::to_string(settingId) + " " + std::to_string(value));
    }
    void SetBirdName(const std::string& name) override { calls.push_back("name " + name); }
    DisplayLink* GetDisplayLink() override { return displayLink; }

    std::vector<std::string> calls;
    DisplayLink* displayLink = nullptr;
};

// A window that keeps every message its procedure receives.
struct MessageLog {
    struct Entry {
        platform::MessageId message;
        platform::WParam wParam;
        platform::LParam lParam;
        uint64_t threadId;
    };
    std::vector<Entry> entries;
    platform::WindowHandle window =
        platform::CreateWindow([this](platform::WindowHandle, platform::MessageId m,
                                      platform::WParam w, platform::LParam l) {
            if (m != platform::kWmDestroy)
                entries.push_back({m, w, l, platform::CurrentThreadId()});
            return platform::LResult{0};
        });
    ~MessageLog() { platform::DestroyWindow(window); }

    // The codes of the entries with message `message`, in arrival order.
    std::vector<int32_t> Codes(platform::MessageId message) const {
        std::vector<int32_t> codes;
        for (const Entry& e : entries) {
            if (e.message == message)
                codes.push_back(static_cast<int32_t>(e.wParam));
        }
        return codes;
    }
};

// Dispatches everything the calling thread's queue holds right now.
inline void PumpPending() {
    platform::Message message;
    while (platform::PeekMessage(message, platform::PeekMode::kRemove)) {
        platform::DispatchMessage(message);
    }
}

// Pumps the calling thread's queue until `done` holds; false when nothing arrives for 10 s.
template <typename Done>
bool PumpUntil(Done done) {
    while (!done()) {
        if (!platform::WaitMessage(10000))
            return false;
        PumpPending();
    }
    return true;
}

}  // namespace warblex::testing
