/*
 * Reads 16-bit PCM samples from a WAV image in memory or from a file, and writes or extends such
 * files. Both readers share one walk over the chunks, which finds the format and the sample bytes
 * without copying; one then fills a new vector, the other converts inside the buffer the file was
 * read into. Appending does not use that walk: it continues a file only when its first 44 bytes
 * equal the header it would write itself, and otherwise starts over. Fields are assembled byte by
 * byte, so the host's byte order does not matter.
 */
#include "wav.h"

#include <cstring>

#include "platform/file.h"
#include "platform/read_only_file.h"

namespace daqmxsim {
namespace {

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift: a uint8_t would be promoted to int, where a top byte of
// 0x80 or more does not fit after a shift by 24.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// Lets a reader report and leave in one statement; a null error drops the message. Locate returns
// another type, so it calls this for the message alone.
std::optional<WavData> Reject(std::string* error, const char* why) {
    if (error) {
        *error = why;
    }
    return std::nullopt;
}

constexpr size_t kHeaderSize = 44;
constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;

// Must stay in step with the comparison in AppendWav16, which recognises its own files by these
// bytes. For 2 channels at 44100 and 400 data bytes, the block is 4 bytes, the byte rate 176400
// and the RIFF size 436.
void CanonicalHeader(uint8_t* h, int channels, uint32_t rate, uint32_t dataBytes) {
    const uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, static_cast<uint32_t>(channels));
    Put32(h + 24, rate);
    Put32(h + 28, rate * blockAlign);
    Put16(h + 32, blockAlign);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

}  // namespace

namespace {

// Where the samples of a 16-bit PCM RIFF/WAVE image lie.
struct WavLayout {
    int channels = 0;
    uint32_t rate = 0;
    size_t dataOffset = 0;
    size_t dataBytes = 0;  // whole frames only
};

std::optional<WavLayout> Locate(const uint8_t* data, size_t size, std::string* error) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        Reject(error, "not a RIFF/WAVE file");
        return std::nullopt;
    }
    WavLayout layout;
    bool haveFormat = false;
    size_t pos = 12;
    // pos never exceeds size at this point, so the unsigned difference cannot wrap. Fewer than 8
    // bytes left cannot hold a chunk header and end the walk.
    while (size - pos >= 8) {
        const uint8_t* chunk = data + pos;
        const uint32_t chunkSize = Le32(chunk + 4);
        const size_t bodyStart = pos + 8;
        const size_t available = size - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The 16 bytes read below must lie inside the image. A longer chunk is accepted and
            // its extra bytes are skipped.
            if (chunkSize < 16 || chunkSize > available) {
                Reject(error, "the \"fmt \" chunk is too short");
                return std::nullopt;
            }
            const uint8_t* fmt = data + bodyStart;
            const uint16_t tag = Le16(fmt);
            const uint16_t channels = Le16(fmt + 2);
            const uint32_t rate = Le32(fmt + 4);
            const uint16_t blockAlign = Le16(fmt + 12);
            const uint16_t bits = Le16(fmt + 14);
            if ((tag != 1 && tag != 0xFFFE) || bits != 16) {
                Reject(error, "not 16-bit PCM");
                return std::nullopt;
            }
            // Refusing zero channels also keeps the frame size below from being zero, which the
            // remainder operation needs.
            if (channels == 0 || blockAlign != channels * 2 || rate == 0) {
                Reject(error, "inconsistent \"fmt \" chunk");
                return std::nullopt;
            }
            layout.channels = channels;
            layout.rate = rate;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                Reject(error, "\"data\" before \"fmt \"");
                return std::nullopt;
            }
            const size_t frameBytes = static_cast<size_t>(layout.channels) * 2;
            // A data chunk that claims more than the image holds is cut to what is there, then to
            // whole frames: stereo with 403 bytes left gives 400.
            size_t bytes = chunkSize < available ? chunkSize : available;
            bytes -= bytes % frameBytes;
            layout.dataOffset = bodyStart;
            layout.dataBytes = bytes;
            return layout;
        }
        // Tested before pos moves, so the sum below adds a size known to fit in the image.
        if (chunkSize > available) {
            break;
        }
        // A chunk of 5 bytes takes 6. The padding byte may be absent at the end of the image,
        // which puts pos one past size; the next test catches that.
        pos = bodyStart + chunkSize + (chunkSize & 1u);  // chunks are padded to even sizes
        if (pos > size) {
            break;
        }
    }
    Reject(error, haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
    return std::nullopt;
}

}  // namespace

std::optional<WavData> ParseWav16(const uint8_t* data, size_t size, std::string* error) {
    std::optional<WavLayout> layout = Locate(data, size, error);
    if (!layout) {
        return std::nullopt;
    }
    WavData wav;
    wav.channels = layout->channels;
    wav.rate = layout->rate;
    // The layout holds whole frames of 2-byte samples, so the division leaves no rest.
    wav.samples.resize(layout->dataBytes / 2);
    const uint8_t* body = data + layout->dataOffset;
    for (size_t i = 0; i < wav.samples.size(); ++i) {
        wav.samples[i] = static_cast<int16_t>(Le16(body + 2 * i));
    }
    return wav;
}

std::optional<WavData> ReadWav16File(const std::string& path, std::string* error) {
    // Only a regular file: a pipe or a device would block the load or never end.
    platform::ReadOnlyFile in;
    if (!in.Open(path)) {
        return Reject(error, "cannot be opened or is not a regular file");
    }
    const int64_t length = in.Size();
    if (length < 0 || static_cast<uint64_t>(length) > kMaxFileSize) {
        return Reject(error, "cannot be read or is too large");
    }
    // The whole file goes into the buffer that then holds the samples: the data chunk is moved
    // to its front and the rest cut off, so a large file is never held twice.
    const auto size = static_cast<size_t>(length);
    WavData wav;
    // Rounded up so that an odd length fits: 45 bytes need 23 samples. An empty file skips the
    // read and is then refused by Locate.
    wav.samples.resize((size + 1) / 2);
    auto* bytes = reinterpret_cast<uint8_t*>(wav.samples.data());
    if (size > 0 && in.ReadAt(0, bytes, size) != length) {
        return Reject(error, "cannot be read");
    }
    std::optional<WavLayout> layout = Locate(bytes, size, error);
    if (!layout) {
        return std::nullopt;
    }
    wav.channels = layout->channels;
    wav.rate = layout->rate;
    // Chunks start at even offsets, so the body starts at a sample of the buffer: each sample
    // is converted in place, from the front, and so read before anything overwrites it.
    const size_t count = layout->dataBytes / 2;
    const uint8_t* body = bytes + layout->dataOffset;
    for (size_t i = 0; i < count; ++i) {
        wav.samples[i] = static_cast<int16_t>(Le16(body + 2 * i));
    }
    // Shortening comes last, because until then the samples further back are still being read from
    // the same buffer.
    wav.samples.resize(count);
    return wav;
}

bool AppendWav16(const std::string& path, int channels, uint32_t rate, const int16_t* frames,
                 size_t frameCount) {
    if (channels <= 0 || rate == 0) {
        return false;
    }
    platform::File file;
    uint32_t dataBytes = 0;
    bool reuse = false;
    if (file.Open(path, platform::File::Create::Existing)) {
        uint8_t header[kHeaderSize];
        uint8_t expected[kHeaderSize];
        if (file.Read(header, kHeaderSize) == static_cast<int64_t>(kHeaderSize)) {
            const uint32_t oldBytes = Le32(header + 40);
            CanonicalHeader(expected, channels, rate, oldBytes);
            // The size must match too: extra chunks after the data, or a body shorter than the
            // header says, would put the new samples in the wrong place.
            reuse = std::memcmp(header, expected, kHeaderSize) == 0 &&
                    file.Size() == static_cast<int64_t>(kHeaderSize + oldBytes);
            dataBytes = oldBytes;
        }
        if (!reuse) {
            file.Close();
        }
    }
    if (!reuse) {
        dataBytes = 0;
        if (!file.Open(path, platform::File::Create::Always)) {
            return false;
        }
    }
    const size_t count = frameCount * static_cast<size_t>(channels);
    // Widened to 64 bits before the sum, so the limit test sees the true size. The 36 is the part
    // of the header that the RIFF size counts besides the data.
    const uint64_t newBytes = uint64_t{dataBytes} + uint64_t{count} * 2;
    if (newBytes > 0xFFFFFFFFull - 36) {
        return false;  // a RIFF file cannot grow past 4 GiB
    }
    std::vector<uint8_t> body(count * 2);
    for (size_t i = 0; i < count; ++i) {
        Put16(body.data() + 2 * i, static_cast<uint16_t>(frames[i]));
    }
    uint8_t header[kHeaderSize];
    CanonicalHeader(header, channels, rate, static_cast<uint32_t>(newBytes));
    // The samples go behind the old ones first and the header is rewritten last, so in a continued
    // file the old header keeps its old count until the new samples have been written.
    if (file.Seek(static_cast<int64_t>(kHeaderSize + dataBytes), platform::File::Origin::Begin) <
            0 ||
        !file.Write(body.data(), body.size()) || file.Seek(0, platform::File::Origin::Begin) != 0 ||
        !file.Write(header, kHeaderSize)) {
        return false;
    }
    return true;
}

}  // namespace daqmxsim
