#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/sound_file_check.h"

namespace warblex::host {

// One channel of a file that `warblex replay` plays to a bird.
struct ReplayChannel {
    std::string file;  // as the command line names it
    std::string path;  // absolute
    WavFileFormat format;
    uint16_t fileChannel = 0;
    int64_t frames = 0;
};

// Reads the files' formats and lays out their channels in order: every channel of the first
// file, then of the second, and so on. Each file must be a 16-bit PCM WAV file of 44100 Hz, the
// birds' format, with some sound in it. False with `problem` (naming the file) otherwise.
bool ReadReplayFiles(const std::vector<std::string>& files, std::vector<ReplayChannel>& channels,
                     std::string& problem);

// The device of the replay's private task store, as wb_Nidaq names it, and its task.
inline constexpr const char* kReplayDevice = "Replay_wbinput_replay (simulated)";
inline constexpr const char* kReplayTask = "wbinput_replay";

// Writes the private task store of a replay into `folder`: one simulated device with one input
// task whose channel i plays channels[i] (through a link to its file, so that no path needs
// quoting). The task gives `leadIn` samples of silence at a device's pace, while the engine
// opens its gate, then `fastSamples` (the files, and silence after their ends) as fast as the
// birds take them, then silence at a device's pace again. False with `problem`.
bool WriteReplayStore(const std::string& folder, const std::vector<ReplayChannel>& channels,
                      int64_t leadIn, int64_t fastSamples, std::string& storePath,
                      std::string& problem);

// Writes the samples `first` to `first` + `count` of a channel (zeros where they lie outside the
// file) as a WAV file at `finalPath`, or under the next free numbered name when that is taken
// (a file is never replaced); `partialPath` is where it is written until complete. False with
// `problem`; otherwise `writtenPath` is where it went.
bool WriteExcerpt(const ReplayChannel& source, int64_t first, uint64_t count,
                  const std::string& partialPath, const std::string& finalPath,
                  std::string& writtenPath, std::string& problem);

}  // namespace warblex::host
