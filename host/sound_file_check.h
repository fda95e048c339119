#pragma once

#include <cstdint>
#include <string>

namespace warblex::host {

// The longest stimulus a bird may play: the player holds the whole sound, and a stop has to
// wait for it.
inline constexpr double kMaxStimulusSeconds = 600;

// The length in seconds of the sound of the WAV file at `path`, from its "fmt " and "data"
// chunks (a data chunk that claims more than the file holds counts what the file holds).
// False when `path` is not a regular file that reads as a RIFF WAVE file with both chunks.
bool WavFileSeconds(const std::string& path, double& seconds);

// The shape of a WAV file's sound, from its "fmt " and "data" chunks.
struct WavFileFormat {
    uint16_t formatTag = 0;  // 1: integer PCM
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;  // bytes per frame
    uint16_t bitsPerSample = 0;
    int64_t dataOffset = 0;  // where the first frame begins in the file
    int64_t dataBytes = 0;   // as the file holds them, however much the chunk claims
};

// False when `path` is not a regular file that reads as a RIFF WAVE file with both chunks.
bool ReadWavFileFormat(const std::string& path, WavFileFormat& format);

}  // namespace warblex::host
