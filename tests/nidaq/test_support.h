#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nidaqtest {

// A folder of its own, inside the temporary folder the tests point the process at; removed
// with everything in it at the end.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder with a trailing "/".
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};

// The temporary folder of this test program (TMPDIR points at it), with a trailing "/".
const std::string& TestTempFolder();

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

// Writes a task store and points the NI-DAQmx runtime at it.
void UseTaskStore(const std::string& path, const std::string& toml);

// The bytes of a WAV file around `data`, with the header fields as given.
struct WavShape {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint16_t bitsPerSample = 16;
    uint32_t fmtSize = 16;     // the fmt chunk's size; beyond 16 the extra bytes are zero
    std::string chunkBetween;  // id of a chunk placed between "fmt " and "data"; empty: none
};
// A header with one field changed.
WavShape WithFormatTag(uint16_t tag);
WavShape WithChannels(uint16_t channels);
WavShape WithBitsPerSample(uint16_t bits);
WavShape WithFmtSize(uint32_t size);
WavShape WithChunkBetween(const std::string& id);
std::vector<uint8_t> MakeWav(const std::vector<uint8_t>& data, const WavShape& shape = {});
std::vector<uint8_t> Pcm16Bytes(const std::vector<int16_t>& samples);
// A mono 16-bit WAV file of these samples.
void WriteWav16(const std::string& path, const std::vector<int16_t>& samples);
// The 16-bit samples of a WAV file, read with libsndfile; empty when it cannot be read.
std::vector<int16_t> ReadWavSamples(const std::string& path);

// How many files this process holds open whose names (now removed) end in ".64tmp".
int OpenSampleFiles();

}  // namespace nidaqtest
