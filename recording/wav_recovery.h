#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace warblex {

// What the recovery did with one file.
enum class RecoveryOutcome {
    Patched,      // a recording left unfinished; its header sizes now describe its samples
    AlreadyFine,  // a finished recording; left untouched
    NotOurs,      // not a WAV file of this system's layout; left untouched
    Failed,       // could not be read or patched, or its sizes are beyond repair; see `reason`
};

// The report for one file.
struct RecoveryReport {
    std::string path;
    RecoveryOutcome outcome = RecoveryOutcome::Failed;
    uint64_t fileBytes = 0;        // the file's length
    uint32_t dataBytesBefore = 0;  // the header's data size as found (for our files)
    uint32_t dataBytesAfter = 0;   // the data size the header states now
    std::string reason;            // why a file failed or is not ours; empty otherwise
};

// Finishes recordings that a killed process left behind. While a recording runs its header holds
// provisional sizes (kProvisionalDataSize); a process that dies before closing the file never
// patches them. Such a file is repaired in place: the sizes are set from the file's length, in
// whole samples, and nothing else is changed. Files with any other header are left alone.
class WavRecovery {
  public:
    // Every file of `folder` (not its subfolders) whose name ends in ".wav" (any case), in name
    // order. False when the folder cannot be read; `reports` is then empty.
    static bool RecoverFolder(const std::string& folder, std::vector<RecoveryReport>& reports);
    // One file.
    static RecoveryReport RecoverFile(const std::string& path);
    // "patched", "already fine", "not a recording", "failed".
    static const char* OutcomeText(RecoveryOutcome outcome);
};

}  // namespace warblex
