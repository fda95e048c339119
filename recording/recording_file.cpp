#include "recording/recording_file.h"

#include "birds/bird.h"
#include "platform/file.h"
#include "recording/audio_format.h"
#include "recording/counting_file_writer.h"
#include "recording/file_naming.h"

namespace warblex {
namespace {

void RestoreVanishedTempFolder(const FileDestination& destination) {
    // A temporary folder that existed when the engine started and has gone since (cleaned up
    // by someone, say) is made again, so that the next recordings go on. A folder that never
    // existed is the user's mistake and stays missing; nothing is written then.
    if (destination.bird == nullptr || destination.tempFolderAtStart.empty())
        return;
    const std::string folder = destination.bird->TempPath();
    if (folder == destination.tempFolderAtStart && !platform::DirectoryExists(folder))
        platform::CreateDirectories(folder);
}

// Writes the recording's line into the log of the folder of `path`, where its file now lies
// (or, discarded, would have gone).
void LogFinishedRecording(const Bird& bird, const std::string& path, bool kept,
                          uint64_t bytesOnDisk, const RecordingStartFacts& start,
                          const RecordingFinish& finish, BirdStatistics* counts) {
    const size_t slash = path.rfind('/');
    RecordingLogEntry entry;
    entry.bird = bird.Name();
    entry.file = slash == std::string::npos ? path : path.substr(slash + 1);
    entry.start = start.time;
    entry.durationMs = MillisecondsOfBytes(static_cast<uint32_t>(bytesOnDisk));
    if (finish.peaksCounted)
        entry.peakCount = finish.peakCount;
    entry.preBufferSamples = start.preBufferSamples;
    entry.kept = kept;
    entry.end = finish.end;
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const bool written = AppendToRecordingLog(folder, entry);
    if (counts != nullptr)
        (written ? counts->logLinesWritten : counts->logWriteFailures)
            .fetch_add(1, std::memory_order_relaxed);
}

// Tells the bird's observer what became of the recording (its file already where it stays).
void TellObserver(RecordingObserver& observer, const Bird& bird, const WavFileWriter& writer,
                  FileEnding ending, bool moved, const std::string& tempPath) {
    RecordingOutcome outcome;
    outcome.firstSample = writer.startFacts().firstSample;
    outcome.samples = writer.bytesWritten() / kBytesPerSample;
    if (ending == FileEnding::Discard) {
        outcome.ending = RecordingOutcome::Ending::Discarded;
        outcome.path = tempPath;
    } else if (moved) {
        outcome.ending = RecordingOutcome::Ending::Kept;
        outcome.path = writer.finalPath();
    } else {
        outcome.ending = RecordingOutcome::Ending::LeftInTemp;
        outcome.path = tempPath;
    }
    if (!writer.WritesFiles())
        outcome.path = {};
    observer.OnRecordingEnded(bird, outcome);
}

}  // namespace

std::unique_ptr<WavFileWriter> OpenRecordingFile(const FileDestination& destination,
                                                 const std::string& baseName, bool countOnly,
                                                 const RecordingStartFacts& start) {
    const Bird* bird = destination.bird;
    const RecordingPaths paths =
        bird != nullptr
            ? MakeRecordingPaths(bird->Name(), baseName, bird->TempPath(), bird->CompletedPath())
            : MakeRecordingPaths("", baseName, "", "");
    // A bird without both folders has nowhere to write; its recordings are only counted.
    const bool hasFolders =
        bird != nullptr && !bird->TempPath().empty() && !bird->CompletedPath().empty();
    std::unique_ptr<WavFileWriter> writer;
    if (countOnly || !hasFolders) {
        writer = std::make_unique<CountingFileWriter>();
    } else {
        writer = std::make_unique<WavFileWriter>();
        RestoreVanishedTempFolder(destination);
    }
    if (destination.bird != nullptr)
        writer->SetStatistics(&destination.bird->Statistics());
    writer->Open(paths.temp, paths.final);
    writer->SetEnabled(true);
    writer->SetStartFacts(start);
    return writer;
}

void FinishRecordingFile(WavFileWriter& writer, const RecordingFinish& finish,
                         BirdStatistics* counts, const Bird* bird, bool logLine) {
    const FileEnding ending = finish.ending;
    if (ending == FileEnding::Leave)
        return;  // the writer's destructor closes the file where it is
    // Kept audio is what reached the disk; a writer whose file could not be created has
    // nothing to keep or discard (its failure is counted already).
    const uint64_t recorded = writer.bytesOnDisk();
    const std::string tempPath = writer.tempPath();
    const std::string finalPath = writer.finalPath();
    const bool hasFile = !tempPath.empty();
    // A recording none of whose audio reached the disk is not kept; its failed writes are
    // counted already.
    const bool reachedDisk = writer.ReachedDisk();
    bool moved = false;
    if (ending == FileEnding::Keep) {
        moved = writer.Keep();
    } else {
        writer.Discard();
    }
    if (bird != nullptr && logLine && hasFile) {
        const bool keptInTemp = ending == FileEnding::Keep && !moved && reachedDisk;
        LogFinishedRecording(*bird, keptInTemp ? tempPath : finalPath, keptInTemp || moved,
                             reachedDisk ? recorded : 0, writer.startFacts(), finish, counts);
    }
    RecordingObserver* observer = bird != nullptr ? bird->GetRecordingObserver() : nullptr;
    if (observer != nullptr && hasFile && (reachedDisk || ending != FileEnding::Keep))
        TellObserver(*observer, *bird, writer, ending, moved, tempPath);
    if (counts == nullptr || !hasFile || (!reachedDisk && ending == FileEnding::Keep))
        return;
    if (ending == FileEnding::Keep && moved) {
        counts->filesKept.fetch_add(1, std::memory_order_relaxed);
        counts->bytesKept.fetch_add(recorded, std::memory_order_relaxed);
    } else if (ending == FileEnding::Keep) {
        counts->filesLeftInTemp.fetch_add(1, std::memory_order_relaxed);
    } else {
        counts->filesDiscarded.fetch_add(1, std::memory_order_relaxed);
    }
}

void PrepareRecordingLog(const Bird& bird) {
    // The temporary folder's log is written only for files that could not be moved; it is
    // made when one needs it.
    const std::string folder = bird.CompletedPath();
    if (!folder.empty() && platform::DirectoryExists(folder))
        PrepareRecordingLog(folder);
}

}  // namespace warblex
