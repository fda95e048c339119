#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace warblex::test {

// A WAV file as libsndfile reads it, plus the two size fields taken from the raw header.
struct WavContents {
    bool opened = false;
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;
    uint32_t riffSize = 0;  // offset 4
    uint32_t dataSize = 0;  // offset 40
    uint64_t fileSize = 0;
};

WavContents ReadWav(const std::string& path);

}  // namespace warblex::test
