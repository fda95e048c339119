#include "recording/recording_file.h"

#include "birds/bird.h"
#include "platform/file.h"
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

}  // namespace

std::unique_ptr<WavFileWriter> OpenRecordingFile(const FileDestination& destination,
                                                 const std::string& baseName, bool countOnly) {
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
    return writer;
}

void FinishRecordingFile(WavFileWriter& writer, FileEnding ending, BirdStatistics* counts) {
    if (ending == FileEnding::Leave)
        return;  // the writer's destructor closes the file where it is
    // Kept audio is what reached the disk; a writer whose file could not be created has
    // nothing to keep or discard (its failure is counted already).
    const uint64_t recorded = writer.bytesOnDisk();
    const bool hasFile = !writer.tempPath().empty();
    // A recording none of whose audio reached the disk is not kept; its failed writes are
    // counted already.
    const bool reachedDisk = writer.ReachedDisk();
    bool moved = false;
    if (ending == FileEnding::Keep) {
        moved = writer.Keep();
    } else {
        writer.Discard();
    }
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

}  // namespace warblex
