// Writes the benchmarks' synthetic bird song as a 16-bit mono 44100 Hz WAV file.
//
//   song_wav OUT.wav SECONDS
//
// The file of a shorter length is an exact prefix of a longer one (see song_signal.h).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "bench/song_signal.h"
#include "recording/wav_file_writer.h"

int main(int argc, char** argv) {
    using namespace warblex::bench;
    if (argc != 3) {
        std::fprintf(stderr, "usage: song_wav OUT.wav SECONDS\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    const int64_t frames = static_cast<int64_t>(seconds * kSongRate);
    if (frames <= 0 || frames * 2 > 0x7FFFF000ll) {
        std::fprintf(stderr, "song_wav: SECONDS must be positive and fit in one WAV file\n");
        return 2;
    }
    const auto dataBytes = static_cast<uint32_t>(frames * 2);
    const warblex::WavHeader header = warblex::MakeWavHeader(dataBytes);
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    std::vector<int16_t> period(static_cast<size_t>(kSongPeriodFrames));
    for (int64_t done = 0, index = 0; done < frames; done += kSongPeriodFrames, ++index) {
        RenderSongPeriod(index, period.data());
        const int64_t count = std::min(kSongPeriodFrames, frames - done);
        file.write(reinterpret_cast<const char*>(period.data()),
                   static_cast<std::streamsize>(count * 2));
    }
    file.close();
    if (!file) {
        std::fprintf(stderr, "song_wav: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
