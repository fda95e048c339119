#pragma once

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace warblex::testing {

// A WAV file as libsndfile, a reader independent of the system's writer, sees it.
struct SndfileContents {
    bool opened = false;  // false when libsndfile refuses the file
    SF_INFO info{};
    std::vector<int16_t> samples;
};

inline SndfileContents ReadWithSndfile(const std::filesystem::path& path) {
    SndfileContents contents;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &contents.info);
    if (file == nullptr)
        return contents;
    contents.opened = true;
    contents.samples.resize(static_cast<size_t>(contents.info.frames * contents.info.channels));
    const sf_count_t read = sf_read_short(file, contents.samples.data(),
                                          static_cast<sf_count_t>(contents.samples.size()));
    contents.samples.resize(static_cast<size_t>(read));
    sf_close(file);
    return contents;
}

}  // namespace warblex::testing
