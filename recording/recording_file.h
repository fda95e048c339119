#pragma once

#include <memory>
#include <string>

#include "recording/recording_log.h"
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

// How a recording ends: kept or discarded, why, and (for a recording decided by its peaks) the
// peak samples it held; for its ending, its count and its line in the recording log.
struct RecordingFinish {
    FileEnding ending = FileEnding::Leave;
    RecordingEnd end = RecordingEnd::EngineStop;
    bool peaksCounted = false;
    uint32_t peakCount = 0;
};

// Creates the writer of the recording `baseName` and opens its file: a counting writer when
// `countOnly` or the bird lacks a folder (nothing is written then), else a WAV file in the
// temporary folder, which is made again first if it has vanished since the start. A file that
// cannot be created leaves a writer that records nothing. `start` goes with the writer to the
// recording's line in the log.
std::unique_ptr<WavFileWriter> OpenRecordingFile(const FileDestination& destination,
                                                 const std::string& baseName, bool countOnly,
                                                 const RecordingStartFacts& start = {});

// Ends the writer's recording and counts the ending into `counts` (null counts nothing): a
// kept file that was moved adds to filesKept and bytesKept, one that stayed in the temporary
// folder to filesLeftInTemp, a discarded one to filesDiscarded. A writer that never had a file
// counts nothing, nor does a kept recording none of whose audio reached the disk.
//
// With `bird` and `logLine`, a recording that had a file then gets its line in the recording
// log of the folder where the file now lies (the completed folder for one discarded), once the
// file is there; the line is counted into `counts` as written or failed. The bird's
// RecordingObserver, when it has one, hears of every recording kept or discarded, of a counting
// writer's too.
void FinishRecordingFile(WavFileWriter& writer, const RecordingFinish& finish,
                         BirdStatistics* counts, const Bird* bird = nullptr, bool logLine = true);

// Prepares the recording log of the bird's completed folder for a run (PrepareRecordingLog).
void PrepareRecordingLog(const Bird& bird);

}  // namespace warblex
