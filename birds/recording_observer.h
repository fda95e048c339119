#pragma once

#include <cstdint>
#include <string_view>

namespace warblex {

class Bird;

// What became of one recording of a bird, once its file is where it stays.
struct RecordingOutcome {
    enum class Ending {
        Kept,        // moved to the completed folder (for a bird that writes nothing: counted so)
        LeftInTemp,  // to be kept, but it stayed, complete, in the temporary folder
        Discarded,   // deleted
    };

    Ending ending = Ending::Discarded;
    // Where the file is now (for a discarded one, where it was); empty for a bird that writes
    // no files (MonitorOnly). Valid only during the call.
    std::string_view path;
    // The place of the recording's first sample in the audio the bird's recorder has heard
    // since it started, in samples. Negative when the pre-buffer reaches back before the first
    // sample heard: the recording then begins with that many zeros.
    int64_t firstSample = 0;
    // The samples the recording holds (as its duration counts them).
    uint64_t samples = 0;
};

// Hears of every recording a bird's recorders end as kept or discarded (a recording given up
// at a failure is not told). Called on the thread that finishes the recording's file: the
// recorder's writer thread, or, for a recorder that writes inline or only counts (MonitorOnly),
// its audio thread with the recorder lock held. It must therefore be quick and never wait for
// the audio.
class RecordingObserver {
  public:
    virtual ~RecordingObserver() = default;
    virtual void OnRecordingEnded(const Bird& bird, const RecordingOutcome& outcome) = 0;
};

}  // namespace warblex
