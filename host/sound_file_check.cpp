#include "host/sound_file_check.h"

#include <cstdint>
#include <cstring>

#include "platform/read_only_file.h"

namespace warblex::host {
namespace {

uint32_t LittleEndian32(const unsigned char* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

}  // namespace

bool WavFileSeconds(const std::string& path, double& seconds) {
    platform::ReadOnlyFile file;
    if (!file.Open(path))
        return false;
    const int64_t size = file.Size();
    unsigned char riff[12];
    if (file.ReadAt(0, riff, sizeof riff) != static_cast<int64_t>(sizeof riff) ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return false;
    }
    uint32_t byteRate = 0;
    int64_t dataBytes = -1;
    int64_t at = sizeof riff;
    // A WAV file has a handful of chunks; a file with many more is not one worth playing.
    for (int chunk = 0; chunk < 64 && at + 8 <= size; ++chunk) {
        unsigned char header[8];
        if (file.ReadAt(at, header, sizeof header) != static_cast<int64_t>(sizeof header))
            return false;
        const int64_t body = at + 8;
        const int64_t length = LittleEndian32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            unsigned char format[12];
            if (length < 12 ||
                file.ReadAt(body, format, sizeof format) != static_cast<int64_t>(sizeof format))
                return false;
            byteRate = LittleEndian32(format + 8);
        } else if (std::memcmp(header, "data", 4) == 0) {
            dataBytes = length < size - body ? length : size - body;
        }
        if (byteRate != 0 && dataBytes >= 0) {
            seconds = static_cast<double>(dataBytes) / byteRate;
            return true;
        }
        at = body + length + (length & 1);  // chunks are padded to even lengths
    }
    return false;
}

}  // namespace warblex::host
