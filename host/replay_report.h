#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/replay_sources.h"

namespace warblex::host {

// One recording a bird made of its channel in a replay, in samples into the channel's file.
struct ReplayedRecording {
    bool kept = false;
    int64_t start = 0;  // may be before 0: the pre-buffer reached back before the file
    int64_t end = 0;
    std::string keptAs;  // where --keep wrote it; empty otherwise
};

// What one bird made of its channel.
struct ReplayedBird {
    std::string name;
    std::string how;  // its settings that decide, or whom it follows
    const ReplayChannel* source = nullptr;
    std::vector<ReplayedRecording> recordings;
};

// The whole of a replay, for the report and the summary.
struct ReplayResult {
    std::vector<std::string> files;
    std::vector<ReplayChannel> channels;
    std::vector<ReplayedBird> birds;
    std::vector<std::string> leftOut;  // birds not replayed, with the reason
    double wallSeconds = 0;
    bool complete = true;  // false: stopped before the ends of the files
};

// Per bird: its channel and settings, then each recording, kept or discarded, with its start
// and end in seconds (to the millisecond) and as h:mm:ss.mmm into the file, and where --keep
// wrote it; then the totals.
void PrintReplayReport(std::ostream& out, const ReplayResult& result);

// {"complete": true, "files": [{"path", "channels", "seconds"}], "birds": [{"name", "file",
//  "channel", "files_kept", "files_discarded", "seconds_kept", "recordings": [{"kept", "start",
//  "end", "file"}]}]}
void WriteReplayJson(std::ostream& out, const ReplayResult& result);

}  // namespace warblex::host
