/*
 * Turns a WAV file into a temporary file of doubles that can be played back without decoding.
 * Create must succeed first; ConvertFrom then pulls blocks through a WavReader and writes them
 * widened. Conversion leaves the file position at the end of the samples, so Rewind has to come
 * before the first Read.
 */
#include "modules/common/sample_file.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "modules/common/file_byte_source.h"
#include "modules/common/wav_reader.h"
#include "platform/guid.h"

namespace module_common {
namespace {

static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8);
static_assert(std::endian::native == std::endian::little,
              "sample files hold little-endian numbers, written as they lie in memory");

// Samples asked from the reader at a time.
constexpr size_t kConvertSamples = 4095;

std::string NewSampleFileName(const std::string& folder) {
    return folder + platform::GuidText(platform::NewGuid()) + ".64tmp";
}

}  // namespace

bool SampleFile::Create(const std::string& folder) {
    // Only a failed open uses up an attempt; a name already in use is replaced without counting.
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string name = NewSampleFileName(folder);
        while (platform::FileExists(name))
            name = NewSampleFileName(folder);
        if (file_.Open(name, platform::File::Create::New, /*deleteOnClose=*/true))
            return true;
    }
    return false;
}

bool SampleFile::Rewind() {
    return file_.Seek(0, platform::File::Origin::Begin) == 0;
}

bool SampleFile::ConvertFrom(const std::string& wavPath) {
    FileByteSource source;
    if (!source.Open(wavPath))
        return false;
    WavReader reader(source);
    // Rewinding only after the header is accepted keeps the earlier contents when the WAV file is
    // rejected.
    if (!reader.Open() || !Rewind())
        return false;

    std::array<int16_t, kConvertSamples> samples;
    std::array<double, kConvertSamples> values;
    int64_t written = 0;
    while (true) {
        int64_t count = reader.Read(samples.data(), samples.size());
        if (count < 0)
            return false;
        if (count == 0)
            break;
        for (int64_t i = 0; i < count; ++i)
            values[i] = samples[i];
        if (!file_.Write(values.data(), static_cast<size_t>(count) * sizeof(double)))
            return false;
        written += count;
    }
    // Cuts off what a longer earlier conversion left behind; this happens even when no sample was
    // written.
    return file_.TruncateHere() && written > 0;
}

}  // namespace module_common
