/*
 * Repairs recordings whose header still holds the provisional sizes, working out the true sizes
 * from the file's length. RecoverFolder gathers and sorts the matching names, then passes each to
 * RecoverFile, which checks the header read-only and reopens the file for writing only when it
 * must be patched. What happened to a file is told in its report, so one failure does not stop the
 * rest of the folder.
 */
#include "recording/wav_recovery.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/directory.h"
#include "platform/file.h"
#include "platform/read_only_file.h"
#include "recording/wav_file_writer.h"

namespace warblex {
namespace {

bool EndsInWav(const std::string& name) {
    // At least one character must precede the extension: "a.wav" passes, a bare ".wav" does not.
    if (name.size() < 5)
        return false;
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".wav";
}

// Whether every field but the two sizes is the one our writer puts there.
bool IsOurLayout(const WavHeader& found) {
    // MakeWavHeader sets both sizes, so taking the data size from `found` and then copying its
    // RIFF size leaves only the constant fields to differ. The 44 bytes have no padding, which
    // lets memcmp compare them.
    WavHeader expected = MakeWavHeader(found.dataSize);
    expected.riffSize = found.riffSize;
    return std::memcmp(&expected, &found, sizeof expected) == 0;
}

}  // namespace

const char* WavRecovery::OutcomeText(RecoveryOutcome outcome) {
    switch (outcome) {
        case RecoveryOutcome::Patched:
            return "patched";
        case RecoveryOutcome::AlreadyFine:
            return "already fine";
        case RecoveryOutcome::NotOurs:
            return "not a recording";
        case RecoveryOutcome::Failed:
            break;
    }
    return "failed";
}

RecoveryReport WavRecovery::RecoverFile(const std::string& path) {
    // The outcome starts as Failed, so the early returns below that set only a reason report a
    // failure.
    RecoveryReport report;
    report.path = path;
    WavHeader header{};
    {
        // Looked at read-only first, so that files of others are never opened for writing.
        platform::ReadOnlyFile file;
        if (!file.Open(path)) {
            report.reason = "cannot be opened";
            return report;
        }
        const int64_t size = file.Size();
        if (size < 0) {
            report.reason = "cannot be read";
            return report;
        }
        report.fileBytes = static_cast<uint64_t>(size);
        if (report.fileBytes < sizeof header ||
            file.ReadAt(0, &header, sizeof header) != static_cast<int64_t>(sizeof header) ||
            !IsOurLayout(header)) {
            report.outcome = RecoveryOutcome::NotOurs;
            report.reason = "not a WAV file of this system's layout";
            return report;
        }
    }
    report.dataBytesBefore = header.dataSize;
    report.dataBytesAfter = header.dataSize;
    // Cannot wrap below zero: files shorter than the header were turned away above.
    const uint64_t available = report.fileBytes - sizeof header;
    const bool provisional =
        header.dataSize == kProvisionalDataSize && header.riffSize == kProvisionalDataSize + 36u;
    if (!provisional) {
        // Data shorter than the rest of the file is accepted; only a size reaching past the end
        // counts as a disagreement.
        if (header.riffSize == header.dataSize + 36u && header.dataSize <= available) {
            report.outcome = RecoveryOutcome::AlreadyFine;
        } else {
            report.reason = "its sizes disagree with its length; left as it is";
        }
        return report;
    }

    // Whole samples only: a sample cut short by the kill is not described.
    const uint32_t dataBytes =
        static_cast<uint32_t>(std::min<uint64_t>(available, kMaxWavDataBytes) & ~uint64_t{1});
    const WavHeader patched = MakeWavHeader(dataBytes);
    platform::File file;
    if (!file.Open(path, platform::File::Create::Existing)) {
        report.reason = "cannot be opened for writing";
        return report;
    }
    if (file.Seek(0, platform::File::Origin::Begin) != 0 || !file.Write(&patched, sizeof patched) ||
        !file.Flush()) {
        report.reason = "the header could not be written";
        return report;
    }
    // Set only after the flush succeeded; on a failure the report keeps the size found.
    report.dataBytesAfter = dataBytes;
    report.outcome = RecoveryOutcome::Patched;
    return report;
}

bool WavRecovery::RecoverFolder(const std::string& folder, std::vector<RecoveryReport>& reports) {
    reports.clear();
    platform::DirectorySearch search(folder, "*");
    if (!search.IsOpen())
        return false;
    std::vector<std::string> names;
    platform::DirectoryEntry entry;
    while (search.Next(entry)) {
        if (!entry.isDirectory && EndsInWav(entry.name))
            names.push_back(entry.name);
    }
    // Sorted by byte value, so "B.wav" comes before "a.wav".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        reports.push_back(RecoverFile(folder + "/" + name));
    return true;
}

}  // namespace warblex
