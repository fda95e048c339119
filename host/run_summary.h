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
};

std::vector<BirdSummary> SummariseBirds(const std::vector<std::unique_ptr<HostBird>>& birds);

// {"birds": [{"name": ..., "seconds_processed": ..., "files_kept": ..., "files_discarded": ...,
//   "seconds_recorded": ..., "write_failures": ..., "files_left_in_temp": ...,
//   "input_failed": false}]}
void WriteSummaryJson(std::ostream& out, const std::vector<BirdSummary>& birds);

// The same as a table, one row per bird; a bird whose input did not start is marked so.
void PrintSummaryTable(std::ostream& out, const std::vector<BirdSummary>& birds);

}  // namespace warblex::host
