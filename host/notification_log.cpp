/*
 * Turns the codes and status lines of a run into timed lines on the console and, for codes and
 * host notices, on the events stream. Every code that is reported goes through Record, which also
 * keeps it in entries_ for later listing. While holding_ is set, most bird codes wait in held_
 * until the engine reports how its start went.
 */
#include "host/notification_log.h"

#include <cstdio>

#include "birds/notifications.h"
#include "host/console_text.h"
#include "host/json_text.h"

namespace warblex::host {

NotificationLog::NotificationLog(std::ostream& console, std::ostream* events)
    : console_(console), events_(events), start_(std::chrono::steady_clock::now()) {}

// The steady clock is used because a change of the system time does not move it.
void NotificationLog::StartClock() {
    start_ = std::chrono::steady_clock::now();
}

double NotificationLog::SecondsSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void NotificationLog::EngineNotification(int32_t code) {
    // The start report is recorded first and the held codes after it, in the order they came. Each
    // gets the time of its release: a code that came at 0.120 with the start reported at 0.150 is
    // stamped 0.150 or later.
    Record(false, "", code, EngineEventText(code));
    if (holding_ && (code == static_cast<int32_t>(EngineEvent::Started) ||
                     code == static_cast<int32_t>(EngineEvent::NotStarted))) {
        // Either outcome ends the hold, so that held codes are not lost when the start fails.
        holding_ = false;
        for (const Held& held : held_)
            Record(true, held.bird, held.code, BirdEventText(held.code));
        held_.clear();
    }
}

void NotificationLog::BirdNotification(const std::string& bird, int32_t code) {
    // The start's own bird codes (an invalid driver or folder) come before its report.
    const bool fromAudio = code != static_cast<int32_t>(BirdEvent::InvalidDriver) &&
                           code != static_cast<int32_t>(BirdEvent::InvalidTempPath);
    if (holding_ && fromAudio) {
        held_.push_back({bird, code});
        return;
    }
    Record(true, bird, code, BirdEventText(code));
}

void NotificationLog::StatusLine(const std::string& bird, const std::string& line) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%8.3f] ", SecondsSinceStart());
    // Flushed line by line, so that a reader following the run sees each line at once.
    console_ << stamp << ConsoleText(bird) << ": " << ConsoleText(line) << "\n" << std::flush;
}

void NotificationLog::HostNotice(const std::string& bird, const std::string& kind,
                                 const std::string& text) {
    if (events_ == nullptr)
        return;
    *events_ << "{\"t\": " << JsonSeconds(SecondsSinceStart())
             << ", \"source\": \"host\", \"bird\": " << JsonString(bird)
             << ", \"kind\": " << JsonString(kind) << ", \"text\": " << JsonString(text) << "}\n"
             << std::flush;
}

void NotificationLog::ListStartFailure(std::ostream& err) const {
    err << "warblex: the engine did not start:\n";
    // Codes still held are not in entries_, so they are not listed until the start report has
    // released them.
    for (const Entry& entry : entries_) {
        err << "  "
            << (entry.fromBird ? "bird \"" + ConsoleText(entry.bird) + "\"" : std::string("engine"))
            << " code " << entry.code << ": " << entry.text << "\n";
    }
}

void NotificationLog::Record(bool fromBird, const std::string& bird, int32_t code,
                             const char* text) {
    const std::string description = text != nullptr ? text : "(unknown code)";
    // Read once, so that the entry, the console line and the events line carry the same time. On
    // the console 1.234 becomes "[   1.234]", padded so that the columns line up.
    const double t = SecondsSinceStart();
    entries_.push_back({t, fromBird, bird, code, description});
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%8.3f] ", t);
    console_ << stamp << (fromBird ? ConsoleText(bird) : std::string("engine")) << " (" << code
             << ") " << description << "\n"
             << std::flush;
    if (events_ != nullptr) {
        *events_ << "{\"t\": " << JsonSeconds(t) << ", \"source\": "
                 << (fromBird ? "\"bird\", \"bird\": " + JsonString(bird) : "\"engine\"")
                 << ", \"code\": " << code << ", \"text\": " << JsonString(description) << "}\n"
                 << std::flush;
    }
}

}  // namespace warblex::host
