#pragma once

#include <string>

namespace warblex::host {

// The longest stimulus a bird may play: the player holds the whole sound, and a stop has to
// wait for it.
inline constexpr double kMaxStimulusSeconds = 600;

// The length in seconds of the sound of the WAV file at `path`, from its "fmt " and "data"
// chunks (a data chunk that claims more than the file holds counts what the file holds).
// False when `path` is not a regular file that reads as a RIFF WAVE file with both chunks.
bool WavFileSeconds(const std::string& path, double& seconds);

}  // namespace warblex::host
