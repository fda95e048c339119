// A whole run across the edges of a window of active hours, with a clock the test moves: the
// bird records nothing before its window opens, records within it, and starts nothing once it
// has closed; its status lines say so, and the summary counts the time outside.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

#include "daqmx/warblex_sim.h"
#include "host/session_run.h"
#include "host/wall_clock.h"
#include "host_process.h"
#include "platform/signals.h"
#include "platform/thread.h"
#include "test_clock.h"

namespace hosttest {
namespace {

using warblex::host::DayNumberOf;
using warblex::host::InstantOfLocal;

// The console of a run that another thread reads while it runs.
class SharedText : public std::streambuf {
  public:
    std::string Text() const {
        std::lock_guard<std::mutex> hold(lock_);
        return text_;
    }

  protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            std::lock_guard<std::mutex> hold(lock_);
            text_ += traits_type::to_char_type(c);
        }
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard<std::mutex> hold(lock_);
        text_.append(s, static_cast<size_t>(n));
        return n;
    }

  private:
    mutable std::mutex lock_;
    std::string text_;
};

// Waits (polling, never for a fixed time) until `done` holds; false after a minute.
template <typename Condition>
bool WaitUntil(Condition done) {
    for (int i = 0; i < 60000; ++i) {
        if (done())
            return true;
        platform::SleepMs(1);
    }
    return false;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

constexpr double kRate = 44100;
constexpr int kFastSeconds = 30;

// A song a second. The first 30 s come at once, the rest at five times real time: the window's
// edges fall in the paced part, where the run sees each new time within a fraction of a song.
const std::string kStore = R"toml([[device]]
name = "Dev1"
simulated = true

[[task]]
name = "wbinput_dawn"
speed = 5
fast_span = [0, 1323000]
channels = ["Dev1_ai0"]
  [[task.source]]
  kind = "song"
  seed = 11
  songs_per_minute = 60
)toml";

const std::string kSession = R"toml(TaskStore = "store.toml"
ActiveHours = [["05:00", "06:00"]]

[[bird]]
Name = "Robin"
PeakThreshold = 8000
PeakComparator = 1
PeakRecordDuration = 0
HighPassFilter = false
input = { module = "Nidaq IO Module", device = "Dev1_wbinput_dawn (simulated)" }
)toml";

TEST(ActiveHoursRun, ABirdRecordsOnlyWithinItsWindowAndSaysSo) {
    TempFolder work;
    WriteFile(work.Path() / "store.toml", kStore);
    WriteFile(work.Path() / "session.toml", kSession);
    // 4 May 2026 in a zone one hour ahead of UTC, a minute before the window opens.
    TestClock clock(0, 3600);
    const int64_t day = DayNumberOf({2026, 5, 4});
    auto localMs = [&](int hour, int minute) {
        return InstantOfLocal(clock, day, (hour * 60 + minute) * 60) * 1000;
    };
    clock.Set(localMs(4, 59));
    const int64_t readBefore = WarblexSimSamplesRead("wbinput_dawn");
    auto secondsRead = [&] {
        return static_cast<double>(WarblexSimSamplesRead("wbinput_dawn") - readBefore) / kRate;
    };

    SharedText console;
    std::ostream out(&console);
    std::ostringstream err;
    platform::StopSignals signals;
    warblex::host::RunOptions options;
    options.sessionPath = (work.Path() / "session.toml").string();
    options.clock = &clock;
    options.signals = &signals;
    // The session runs on this thread, as in the program: its Qt application must live and
    // end on the thread that made it. A second thread moves the clock and stops the run.
    const std::string begin = "] Robin: active hours begin: recording until 06:00";
    const std::string end =
        "] Robin: active hours end: no new recordings until 2026-05-05 05:00; a recording under "
        "way ends by its own rule";
    bool steps = false;
    std::thread driver([&] {
        steps = WaitUntil([&] { return secondsRead() > kFastSeconds + 1; });
        clock.Set(localMs(5, 0));
        steps = steps && WaitUntil([&] {
                    const std::string text = console.Text();
                    const size_t opened = text.find(begin);
                    return opened != std::string::npos &&
                           text.find("] Robin (2) ", opened) != std::string::npos;
                });
        clock.Set(localMs(6, 0));
        steps = steps && WaitUntil([&] { return console.Text().find(end) != std::string::npos; });
        const double closedAt = secondsRead();
        steps = steps && WaitUntil([&] { return secondsRead() > closedAt + 6; });
        std::raise(SIGINT);
    });
    const int code = warblex::host::RunSession(options, out, err);
    driver.join();
    ASSERT_TRUE(steps) << console.Text() << err.str();
    EXPECT_EQ(code, 0) << err.str();

    const std::string text = console.Text();
    const size_t opened = text.find(begin);
    const size_t closed = text.find(end);
    ASSERT_LT(opened, closed);
    EXPECT_NE(text.find("] Robin: outside its active hours (05:00 to 06:00): no new recordings "
                        "until 05:00"),
              std::string::npos)
        << text;
    // 31 s of songs before the window, none recorded.
    EXPECT_EQ(Count(text.substr(0, opened), "] Robin (2) "), 0u) << text;
    EXPECT_GE(Count(text.substr(opened, closed - opened), "] Robin (2) "), 1u) << text;
    // Six songs after it: at most one start, of a recording begun just before the window
    // closed and told just after.
    EXPECT_LE(Count(text.substr(closed), "] Robin (2) "), 1u) << text;
    // Outside from 04:59 to 05:00 and from 06:00, where the clock stood until the end.
    EXPECT_NE(text.find("Robin: outside its active hours (05:00 to 06:00) for 60.000 s"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace hosttest
