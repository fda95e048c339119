#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "platform/local_time.h"

namespace warblex {

// Why a recording ended.
enum class RecordingEnd : uint8_t {
    HoldExpired,  // a peak recording that no peak had kept going for the hold time
    CutOff,       // a peak recording that reached its cut-off length
    DirectStop,   // a direct recording ended by its command (a stop, or a new start)
    EngineStop,   // the engine stopped while it was open
    Interrupted,  // the process that wrote it died; the recovery finished the file
};

// "hold expired", "cut-off", "direct stop", "engine stop", "interrupted".
const char* RecordingEndText(RecordingEnd end);

// The recording log: one JSON object per line in `recordings.jsonl` of the folder where a
// finished recording lies (the completed folder; the temporary folder for a kept file that
// could not be moved there), and in the completed folder for a discarded one:
//   {"bird": "Robin", "file": "Robin_December_07_2026_43201250.wav",
//    "start": "2026-12-07T12:00:01.250+01:00", "duration_ms": 1520, "peak_count": 812,
//    "pre_buffer_samples": 4410, "kept": true, "end": "hold expired"}
// "file" is relative to the log's folder. "start" is when the recording started (the time in
// its name); the file begins pre_buffer_samples before it. "duration_ms" is the audio in the
// file as it is on the disk. "peak_count" is null for recordings that were not decided by
// peaks (direct and slave recordings); a recovered file has null for what only the run knew.
//
// A line is written only once the file is in its final place (or gone), by one append, never
// on an audio thread.
struct RecordingLogEntry {
    std::string bird;
    std::string file;
    std::optional<platform::LocalTime> start;
    uint32_t durationMs = 0;
    std::optional<uint32_t> peakCount;
    std::optional<uint32_t> preBufferSamples;
    bool kept = false;
    RecordingEnd end = RecordingEnd::EngineStop;
};

inline constexpr const char* kRecordingLogName = "recordings.jsonl";
// Room kept allocated beyond the end of every log, so that the lines of the recordings that
// finish on a full disk are still written (some hundreds of lines).
inline constexpr uint64_t kRecordingLogReserveBytes = 64 * 1024;

// "2026-12-07T12:00:01.250+01:00": ISO 8601 with milliseconds and the UTC offset.
std::string IsoTimeText(const platform::LocalTime& time);

// The entry as one line of the log, with its line end.
std::string RecordingLogLine(const RecordingLogEntry& entry);

// Appends the entry's line to the log of `folder`. False when it could not be written whole;
// the log then holds no part of it.
bool AppendToRecordingLog(const std::string& folder, const RecordingLogEntry& entry);

// Creates the log of `folder` when missing and reserves its room, before recordings start.
bool PrepareRecordingLog(const std::string& folder);

// The "file" of every line of the log of `folder`; empty when it has no log.
std::set<std::string> FilesInRecordingLog(const std::string& folder);

// The bird (as it appears in file names) and start time of a recording, read back from its
// file name ("<bird>_<Month>_<DD>_<YYYY>_<ms>.wav", perhaps with a "_<n>" copy number before
// the extension); empty when the name is not of that form.
struct RecordingName {
    std::string bird;
    platform::LocalTime start;
};
std::optional<RecordingName> ParseRecordingFileName(const std::string& fileName);

}  // namespace warblex
