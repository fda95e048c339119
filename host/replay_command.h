#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace platform {
class StopSignals;
}

namespace warblex::host {

// How `warblex replay` was asked to replay recordings through a session's birds.
struct ReplayOptions {
    std::string sessionPath;
    std::vector<std::string> files;  // WAV files; their channels go to the birds in order
    std::string keepFolder;          // empty: the recordings are only reported
    std::string summaryPath;         // empty: no summary file
    std::string moduleFolder;        // folder holding IO_Modules; empty: beside the control module
    const platform::StopSignals* signals = nullptr;  // null: the replay installs its own
};

// Plays recorded files through the birds of a session, on the stand-in NI-DAQmx runtime's fast
// clock, and reports per bird what it would have kept and discarded, with the places in the
// file; with a keep folder it writes those recordings there.
//
// The birds are the session's Active birds but those that record on command
// (DirectRecording), and slaves whose master is one of those; the files' channels, in order,
// go to them in the session's order, one each. They run as the session sets them, but hear the
// files instead of their inputs (at InputGain 1: the files hold what the birds heard), play no
// sound, keep no ActiveHours and write nothing into the session's folders (a MonitorOnly bird's
// recordings are reported, never written). After the end of the longest file each bird hears
// silence long enough for a recording still open to end by its own rule.
//
// Exit codes as for a run: 0 done, 1 the engine did not start, 2 a bad session, file or
// option, 3 a replay that did not get through the whole of the files (stopped, stalled) or
// could not write a recording or the summary.
int RunReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace warblex::host
