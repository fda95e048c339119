#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace warblex::host {

// Where the notifications and status lines of a run go: one line each on the console, and,
// when an events stream is given, one JSON object per line per notification:
//   {"t": 1.234, "source": "bird", "bird": "Robin", "code": 2, "text": "..."}
// ("bird" only for bird notifications), and the host's own notices (HostNotice). Remembers
// every notification for the end of the run.
//
// Host's thread only (the windows that receive the notifications live there).
class NotificationLog {
  public:
    struct Entry {
        double t;
        bool fromBird;
        std::string bird;
        int32_t code;
        std::string text;
    };

    NotificationLog(std::ostream& console, std::ostream* events);

    // Time zero of the run; "t" counts from here.
    void StartClock();
    double SecondsSinceStart() const;

    // From here until the engine's start is reported (code 3 or 5), notifications that only
    // audio raises are held back and then recorded after it: the audio runs before the host's
    // report of the start can be posted, but a reader of the run expects the start first.
    void HoldAudioNotificationsUntilStartReported() { holding_ = true; }

    void EngineNotification(int32_t code);
    void BirdNotification(const std::string& bird, int32_t code);
    void StatusLine(const std::string& bird, const std::string& line);

    // A notification of this host's own watches (the disk guard, the dropout watch), not a code
    // of the control module: hosts of the control module see the same as the bird's status
    // lines. Its events line is {"t": ..., "source": "host", "bird": ..., "kind": ...,
    // "text": ...}; it goes to the events stream only (the status line is on the console).
    void HostNotice(const std::string& bird, const std::string& kind, const std::string& text);

    const std::vector<Entry>& Entries() const { return entries_; }
    // "warblex: the engine did not start:" and every notification so far, one line each.
    void ListStartFailure(std::ostream& err) const;

  private:
    void Record(bool fromBird, const std::string& bird, int32_t code, const char* text);

    std::ostream& console_;
    std::ostream* events_;
    std::chrono::steady_clock::time_point start_;
    std::vector<Entry> entries_;
    bool holding_ = false;
    struct Held {
        std::string bird;
        int32_t code;
    };
    std::vector<Held> held_;
};

}  // namespace warblex::host
