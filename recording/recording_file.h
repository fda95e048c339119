#pragma once

#include <memory>
#include <string>

#include "recording/wav_file_writer.h"

namespace warblex {

class Bird;
struct BirdStatistics;

// Where a recorder's files go during one engine run: the bird (its name, folders and
// statistics) and its temporary folder as it was when the engine started, when it existed
// then.
struct FileDestination {
    Bird* bird = nullptr;
    std::string tempFolderAtStart;
};

enum class FileEnding {
    Keep,     // moved to the completed folder (or left complete in the temporary one)
    Discard,  // deleted
    Leave,    // closed and left where it is, counted nowhere (a recording given up)
};

// Creates the writer of the recording `baseName` and opens its file: a counting writer when
// `countOnly` or the bird lacks a folder (nothing is written then), else a WAV file in the
// temporary folder, which is made again first if it has vanished since the start. A file that
// cannot be created leaves a writer that records nothing.
std::unique_ptr<WavFileWriter> OpenRecordingFile(const FileDestination& destination,
                                                 const std::string& baseName, bool countOnly);

// Ends the writer's recording and counts the ending into `counts` (null counts nothing): a
// kept file that was moved adds to filesKept and bytesKept, one that stayed in the temporary
// folder to filesLeftInTemp, a discarded one to filesDiscarded. A writer that never had a file
// counts nothing, nor does a kept recording none of whose audio reached the disk.
void FinishRecordingFile(WavFileWriter& writer, FileEnding ending, BirdStatistics* counts);

}  // namespace warblex
