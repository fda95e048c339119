/*
 * Reads a WAV file twice, as raw bytes for the size fields and the length and through libsndfile
 * for format and samples, so that tests can compare what the header claims with what a decoder
 * finds.
 */
#include "tests/recording/wav_reader.h"

#include <sndfile.h>

#include <cstring>

#include "tests/recording/test_folder.h"

namespace warblex::test {

WavContents ReadWav(const std::string& path) {
    WavContents contents;
    const std::string raw = ReadWholeFile(path);
    contents.fileSize = raw.size();
    // A file shorter than the header leaves both sizes at 0.
    if (raw.size() >= 44) {
        std::memcpy(&contents.riffSize, raw.data() + 4, 4);
        std::memcpy(&contents.dataSize, raw.data() + 40, 4);
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return contents;
    contents.opened = true;
    contents.format = info.format;
    contents.channels = info.channels;
    contents.sampleRate = info.samplerate;
    contents.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_read_short(file, contents.samples.data(),
                                          static_cast<sf_count_t>(contents.samples.size()));
    // Drops the zeros left at the end when fewer samples were read than the frame count announced.
    contents.samples.resize(static_cast<size_t>(read));
    sf_close(file);
    return contents;
}

}  // namespace warblex::test
