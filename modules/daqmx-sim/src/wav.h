#pragma once

// A small reader for 16-bit PCM WAV files (the sources) and an appending writer (the sinks).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace daqmxsim {

struct WavData {
    int channels = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;  // interleaved: frame 0 of every channel, then frame 1, ...

    size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
};

// Parses a RIFF/WAVE image holding 16-bit PCM ("fmt " format tag 1, or 0xFFFE with 16 bits).
// Chunks other than "fmt " and "data" are skipped. A "data" size that runs past the end of the
// image is cut to what is there. Gives nothing, with a reason in *error, for anything else.
std::optional<WavData> ParseWav16(const uint8_t* data, size_t size, std::string* error);

// Reads and parses a WAV file (at most 1 GiB).
std::optional<WavData> ReadWav16File(const std::string& path, std::string* error);

// Appends interleaved 16-bit frames to the WAV file at `path`, leaving a correct header behind.
// A file that is missing, or not a canonical 44-byte-header WAV of the same channel count and
// rate, is replaced by a new one. False when the file cannot be written.
bool AppendWav16(const std::string& path, int channels, uint32_t rate, const int16_t* frames,
                 size_t frameCount);

}  // namespace daqmxsim
