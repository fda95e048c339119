#include "host/recover_command.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "host/console_text.h"
#include "host/session_run.h"
#include "recording/audio_format.h"
#include "recording/recording_log.h"
#include "recording/wav_recovery.h"

namespace warblex::host {
namespace {

namespace fs = std::filesystem;

bool EndsWith(const std::string& text, const std::string& end, bool anyCase) {
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (anyCase && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i])
            return false;
    }
    return true;
}

// What the walk found: recordings to finish and the partial copies that an interrupted move
// between file systems leaves (".<name>.wav.moving"; the recording itself is still where it
// was moved from).
struct Found {
    std::vector<std::string> recordings;
    std::vector<std::string> partialCopies;
    std::vector<std::string> unreadableFolders;
};

// Every file of `folder` and the folders below it, hidden ones included, in name order. Links
// are neither followed nor patched, so nothing outside the folder is touched.
Found FindFiles(const std::string& folder) {
    Found found;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, error);
    for (fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error || !fs::is_regular_file(status))
            continue;
        const std::string name = it->path().filename().string();
        if (name.size() > 1 && name[0] == '.' && EndsWith(name, ".wav.moving", true))
            found.partialCopies.push_back(it->path().string());
        else if (EndsWith(name, ".wav", true))
            found.recordings.push_back(it->path().string());
    }
    if (error)
        found.unreadableFolders.push_back(folder + " (" + error.message() + ")");
    std::sort(found.recordings.begin(), found.recordings.end());
    std::sort(found.partialCopies.begin(), found.partialCopies.end());
    return found;
}

// The line of a recording that a killed run left without one, in the log of its folder: what
// the file itself tells (its name gives the bird and the start, its length the duration); what
// only the run knew stays null.
bool LogRepairedRecording(const RecoveryReport& report) {
    const fs::path path(report.path);
    const std::string fileName = path.filename().string();
    RecordingLogEntry entry;
    entry.file = fileName;
    if (const std::optional<RecordingName> name = ParseRecordingFileName(fileName)) {
        entry.bird = name->bird;
        entry.start = name->start;
    } else {
        entry.bird = path.parent_path().filename().string();
    }
    entry.durationMs = MillisecondsOfBytes(report.dataBytesAfter);
    entry.kept = true;
    entry.end = RecordingEnd::Interrupted;
    return AppendToRecordingLog(path.parent_path().string(), entry);
}

}  // namespace

int RecoverRecordings(const std::string& folder, std::ostream& out, std::ostream& err) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        err << "warblex recover: " << folder << ": not a folder that can be read\n";
        return kBadSession;
    }
    std::map<RecoveryOutcome, int> counts;
    const Found found = FindFiles(folder);
    for (const std::string& each : found.unreadableFolders) {
        err << "warblex recover: " << ConsoleText(each) << ": cannot read the folder\n";
        ++counts[RecoveryOutcome::Failed];
    }
    // The files each folder's log already names, read once per folder.
    std::map<std::string, std::set<std::string>> logged;
    int linesAdded = 0;
    for (const std::string& path : found.recordings) {
        const RecoveryReport report = WavRecovery::RecoverFile(path);
        ++counts[report.outcome];
        out << ConsoleText(report.path) << ": " << WavRecovery::OutcomeText(report.outcome);
        if (report.outcome == RecoveryOutcome::Patched) {
            out << " (" << report.dataBytesAfter / 2 << " samples, "
                << static_cast<double>(report.dataBytesAfter) / 88200.0 << " s)";
        } else if (!report.reason.empty()) {
            out << " (" << ConsoleText(report.reason) << ")";
        }
        // A repaired file, and a finished one that a run killed between its move and its line,
        // get their line.
        const fs::path file(report.path);
        const std::string folderOfFile = file.parent_path().string();
        auto names = logged.find(folderOfFile);
        if (names == logged.end())
            names = logged.emplace(folderOfFile, FilesInRecordingLog(folderOfFile)).first;
        const bool unlogged = report.outcome == RecoveryOutcome::Patched ||
                              (report.outcome == RecoveryOutcome::AlreadyFine &&
                               names->second.count(file.filename().string()) == 0);
        if (unlogged) {
            if (LogRepairedRecording(report)) {
                names->second.insert(file.filename().string());
                ++linesAdded;
                out << ", logged";
            } else {
                err << "warblex recover: " << ConsoleText(report.path)
                    << ": cannot add its line to " << kRecordingLogName << "\n";
                ++counts[RecoveryOutcome::Failed];
            }
        }
        out << "\n";
    }
    int removed = 0;
    for (const std::string& path : found.partialCopies) {
        if (fs::remove(path, error)) {
            out << ConsoleText(path) << ": removed (the partial copy of an interrupted move)\n";
            ++removed;
        } else {
            err << "warblex recover: " << ConsoleText(path) << ": cannot remove the partial copy\n";
            ++counts[RecoveryOutcome::Failed];
        }
    }
    out << counts[RecoveryOutcome::Patched] << " patched, " << counts[RecoveryOutcome::AlreadyFine]
        << " already fine, " << counts[RecoveryOutcome::NotOurs] << " not recordings, "
        << counts[RecoveryOutcome::Failed] << " failed, " << removed << " partial copies removed, "
        << linesAdded << " lines added to " << kRecordingLogName << "\n";
    return counts[RecoveryOutcome::Failed] > 0 ? kEngineNotStarted : kRunOk;
}

}  // namespace warblex::host
