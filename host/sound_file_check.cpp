/*
 * Learns the format and length of a WAV file's sound from its chunk headers, without reading the
 * samples. ReadWavFileFormat steps from chunk to chunk until it has both a usable format and the
 * data, in either order, and WavFileSeconds divides the data bytes by the byte rate it found.
 */
#include "host/sound_file_check.h"

#include <cstdint>
#include <cstring>

#include "platform/read_only_file.h"

namespace warblex::host {
namespace {

uint16_t LittleEndian16(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t LittleEndian32(const unsigned char* bytes) {
    // Each byte is widened before its shift, so a top byte of 0x80 or more never reaches the sign
    // bit of an int.
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

}  // namespace

bool ReadWavFileFormat(const std::string& path, WavFileFormat& format) {
    platform::ReadOnlyFile file;
    if (!file.Open(path))
        return false;
    const int64_t size = file.Size();
    unsigned char riff[12];
    if (file.ReadAt(0, riff, sizeof riff) != static_cast<int64_t>(sizeof riff) ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return false;
    }
    // From here on a failure can leave `format` partly filled; only a true result makes it usable.
    format = WavFileFormat{};
    bool hasFormat = false;
    bool hasData = false;
    int64_t at = sizeof riff;
    // A WAV file has a handful of chunks; a file with many more is not one worth playing.
    for (int chunk = 0; chunk < 64 && at + 8 <= size; ++chunk) {
        unsigned char header[8];
        if (file.ReadAt(at, header, sizeof header) != static_cast<int64_t>(sizeof header))
            return false;
        const int64_t body = at + 8;
        // Held in 64 bits, so that a claimed length near 4 GiB cannot overflow the sums below.
        const int64_t length = LittleEndian32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            unsigned char fields[16];
            if (length < 16 ||
                file.ReadAt(body, fields, sizeof fields) != static_cast<int64_t>(sizeof fields))
                return false;
            format.formatTag = LittleEndian16(fields);
            format.channels = LittleEndian16(fields + 2);
            format.sampleRate = LittleEndian32(fields + 4);
            format.byteRate = LittleEndian32(fields + 8);
            format.blockAlign = LittleEndian16(fields + 12);
            format.bitsPerSample = LittleEndian16(fields + 14);
            // A byte rate of 0 does not count as a format, which keeps WavFileSeconds from
            // dividing by zero.
            hasFormat = format.byteRate != 0;
        } else if (std::memcmp(header, "data", 4) == 0) {
            format.dataOffset = body;
            format.dataBytes = length < size - body ? length : size - body;
            hasData = true;
        }
        if (hasFormat && hasData)
            return true;
        // A body of 5 bytes at 20 puts the next header at 26.
        at = body + length + (length & 1);  // chunks are padded to even lengths
    }
    return false;
}

bool WavFileSeconds(const std::string& path, double& seconds) {
    WavFileFormat format;
    if (!ReadWavFileFormat(path, format))
        return false;
    seconds = static_cast<double>(format.dataBytes) / format.byteRate;
    return true;
}

}  // namespace warblex::host
