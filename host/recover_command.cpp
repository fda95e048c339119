#include "host/recover_command.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "host/session_run.h"
#include "recording/wav_recovery.h"

namespace warblex::host {
namespace {

namespace fs = std::filesystem;

// `folder` and every folder below it, in name order; symbolic links are not followed, so the
// walk stays inside the folder it was given.
std::vector<std::string> FoldersUnder(const std::string& folder) {
    std::vector<std::string> folders{folder};
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error))
            folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

}  // namespace

int RecoverRecordings(const std::string& folder, std::ostream& out, std::ostream& err) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        err << "warblex recover: " << folder << ": not a folder that can be read\n";
        return kBadSession;
    }
    std::map<RecoveryOutcome, int> counts;
    for (const std::string& each : FoldersUnder(folder)) {
        std::vector<RecoveryReport> reports;
        if (!WavRecovery::RecoverFolder(each, reports)) {
            err << "warblex recover: " << each << ": cannot read the folder\n";
            ++counts[RecoveryOutcome::Failed];
            continue;
        }
        for (const RecoveryReport& report : reports) {
            ++counts[report.outcome];
            out << report.path << ": " << WavRecovery::OutcomeText(report.outcome);
            if (report.outcome == RecoveryOutcome::Patched) {
                out << " (" << report.dataBytesAfter / 2 << " samples, "
                    << static_cast<double>(report.dataBytesAfter) / 88200.0 << " s)";
            } else if (!report.reason.empty()) {
                out << " (" << report.reason << ")";
            }
            out << "\n";
        }
    }
    out << counts[RecoveryOutcome::Patched] << " patched, " << counts[RecoveryOutcome::AlreadyFine]
        << " already fine, " << counts[RecoveryOutcome::NotOurs] << " not recordings, "
        << counts[RecoveryOutcome::Failed] << " failed\n";
    return counts[RecoveryOutcome::Failed] > 0 ? kEngineNotStarted : kRunOk;
}

}  // namespace warblex::host
