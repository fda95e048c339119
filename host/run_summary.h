#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace warblex::host {

class HostBird;

// What one bird did in a run, from its statistics.
struct BirdSummary {
    std::string name;
    double secondsProcessed = 0;  // audio that reached the bird's recorder
    uint32_t filesKept = 0;
    uint32_t filesDiscarded = 0;
    double secondsRecorded = 0;    // audio in the kept files
    uint32_t writeFailures = 0;    // writes to recordings that failed
    uint32_t filesLeftInTemp = 0;  // kept recordings that stayed in the temporary folder
    bool inputFailed = false;      // the bird's input did not start: it recorded nothing

    // Audio lost, and the disk guard.
    uint32_t blocksLost = 0;           // blocks the bird's file queue had no room for
    uint64_t readsFailed = 0;          // reads of the bird's input device that failed
    uint64_t overruns = 0;             // overruns its module reported
    uint64_t blocksDroppedAtGate = 0;  // blocks of the device that came while the gate was shut
    double secondsHeldBack = 0;        // new recordings held for want of disk space
    uint32_t logLinesWritten = 0;      // lines of the recording logs
    uint32_t logWriteFailures = 0;

    // The bird's active hours ("" when it has none) and how long it was outside them.
    std::string activeHours;
    double secondsOutsideActiveHours = 0;
};

// What one input device lost in a run, as its input group counted it.
struct DeviceSummary {
    std::string name;
    std::vector<std::string> birds;
    uint64_t blocksReceived = 0;
    uint64_t readsFailed = 0;
    uint64_t overruns = 0;
    uint64_t blocksDroppedAtGate = 0;
};

std::vector<BirdSummary> SummariseBirds(const std::vector<std::unique_ptr<HostBird>>& birds);

// Gives every bird of a device the device's counts.
void AddDeviceCounts(std::vector<BirdSummary>& birds, const std::vector<DeviceSummary>& devices);

// {"birds": [{"name": ..., "seconds_processed": ..., "files_kept": ..., "files_discarded": ...,
//   "seconds_recorded": ..., "write_failures": ..., "files_left_in_temp": ...,
//   "input_failed": false, "blocks_lost": ..., "reads_failed": ..., "overruns": ...,
//   "blocks_dropped_at_gate": ..., "seconds_held_back": ..., "log_lines": ...,
//   "log_write_failures": ..., "active_hours": "05:00 to 09:30" or null,
//   "seconds_outside_active_hours": ...}],
//  "devices": [{"name": ..., "birds": [...], "blocks_received": ..., "reads_failed": ...,
//   "overruns": ..., "blocks_dropped_at_gate": ...}]}
void WriteSummaryJson(std::ostream& out, const std::vector<BirdSummary>& birds,
                      const std::vector<DeviceSummary>& devices = {});

// The same as a table, one row per bird; a bird whose input did not start is marked so. A line
// under the table for each bird with active hours says how long it was outside them.
void PrintSummaryTable(std::ostream& out, const std::vector<BirdSummary>& birds);

// What each input device lost, one row per device.
void PrintDeviceTable(std::ostream& out, const std::vector<DeviceSummary>& devices);

}  // namespace warblex::host
