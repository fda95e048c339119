#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace platform {
class StopSignals;
}

namespace warblex::host {

class WallClock;

// How `warblex run` was asked to run a session.
struct RunOptions {
    std::string sessionPath;
    std::optional<double> seconds;  // empty: until Ctrl-C or SIGTERM
    std::string eventsPath;         // empty: no events file
    std::string summaryPath;        // empty: no summary file
    std::string moduleFolder;       // folder holding IO_Modules; empty: beside the control module
    bool gui = false;               // show the birds' panels in a window on the screen
    std::string snapshotsFolder;    // empty: no snapshots of the panels
    double snapshotEverySeconds = 10;
    // Ctrl-C and SIGTERM as the program caught them from its first moment; null: the run
    // installs its own handlers.
    const platform::StopSignals* signals = nullptr;
    // The clock that active hours are reckoned by; null: the system's.
    const WallClock* clock = nullptr;
    // Check everything and show the birds and their active hours, but create and start nothing.
    bool dryRun = false;
};

// Exit codes of a run.
inline constexpr int kRunOk = 0;
inline constexpr int kEngineNotStarted = 1;
inline constexpr int kBadSession = 2;
// The run went through, but not all of it as asked: a bird's input did not start, or an
// output file could not be written. Each problem is listed.
inline constexpr int kRunWithErrors = 3;

// Reads and checks the session, loads the IO modules, resolves every bird's devices, creates
// the folders, builds the birds with their panels and runs the engine until the time is up, a
// stop signal comes or (with `gui`) the panels' window is closed; then stops the engine, prints
// the summary and writes the requested files. The panels are always there; without `gui` they
// are drawn offscreen, and with a snapshots folder each is saved as PNG every so many seconds.
// Notifications and status lines go to `out` as they arrive; problems to `err`, one line each.
// Nothing is created and nothing is started while the session has a problem. A stop signal
// before the engine has started ends the run without starting it (kEngineNotStarted), at once
// even while a module is still waiting for its device.
int RunSession(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace warblex::host
