#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace alsatest {

// A private ALSA configuration, written into a folder of the test's own and named by
// ALSA_CONFIG_PATH, so that the module sees only the PCMs the test defines. Each PCM is ALSA's
// `file` plugin over its `null` plugin: a capture PCM reads its frames from a raw file, a
// playback PCM writes the frames it is given into one.
class AlsaConfig {
  public:
    explicit AlsaConfig(std::string folder) : folder_(std::move(folder)) {}

    // A capture (and playback) PCM `name` with exactly `channels` channels, reading `infile`.
    AlsaConfig& Capture(const std::string& name, unsigned channels, const std::string& infile);
    // A capture PCM `name` of `channels` channels that gives the frames of `file` as fast as
    // they are read once LetFramesCome(file) was called, then waits for more, and is unplugged
    // (fails as a pulled-out card does) once `file` has been removed. With `overrunAt` >= 0 it
    // reports one overrun once that many frames have been read.
    AlsaConfig& Unpluggable(const std::string& name, unsigned channels, const std::string& file,
                            long overrunAt = -1);
    // A playback (and capture) PCM `name` that writes what it plays into `outfile`.
    AlsaConfig& Playback(const std::string& name, const std::string& outfile);
    // Text added as it is (a broken configuration).
    AlsaConfig& Raw(const std::string& text);
    // Writes the file and points ALSA_CONFIG_PATH at it; its path.
    std::string Install() const;

  private:
    std::string folder_;
    std::string text_ = "pcm.null { type null }\n";
    unsigned nextWrapper_ = 0;
};

// Lets an Unpluggable PCM of `file` give its frames.
void LetFramesCome(const std::string& file);
// Waits until an Unpluggable PCM of `file` has given all its frames; false after 10 s.
bool WaitUntilDrained(const std::string& file);

// The raw bytes of 16-bit little-endian samples, and back.
std::vector<uint8_t> RawBytes(const std::vector<int16_t>& samples);
std::vector<int16_t> ReadRawSamples(const std::string& path);
void WriteRawSamples(const std::string& path, const std::vector<int16_t>& samples);

// Frames of `channels` interleaved channels in which every sample tells its frame and channel
// apart from every other within the first 8192 frames.
std::vector<int16_t> NumberedFrames(size_t frames, unsigned channels);

}  // namespace alsatest
