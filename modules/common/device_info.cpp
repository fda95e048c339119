/*
 * Fills the format descriptions a module reports and derives device identities. Both format
 * fillers start from the same 16-bit, 44100 Hz base and then add their own kind, flags, channels
 * and name; text goes through CopyText, which cuts it to the field.
 */
#include "modules/common/device_info.h"

#include <nettle/sha1.h>

#include <algorithm>
#include <cstring>

#include "modules/common/module_base.h"

namespace module_common {
namespace {

constexpr size_t kMaxReadablePrefix = 5;
constexpr uint32_t kRate = 44100;
constexpr int32_t kInputFlags = 0x20;
constexpr int32_t kOutputFlags = 0x01;

void Fill16BitAt44100(IoFormatInfo& format) {
    format.bitsPerSample = 16;
    format.bytesPerSample = 2;
    // Equal limits leave one rate to choose.
    format.maxSampleRate = kRate;
    format.minSampleRate = kRate;
}

}  // namespace

DeviceIdBytes HashedDeviceId(std::string_view readable,
                             std::initializer_list<std::string_view> hashed) {
    sha1_ctx context;
    sha1_init(&context);
    for (std::string_view text : hashed)
        sha1_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);

    DeviceIdBytes id{};
    const size_t prefix = std::min(readable.size(), kMaxReadablePrefix);
    std::memcpy(id.data(), readable.data(), prefix);
    // The digest has 20 bytes, so it can fill the whole id even when readable is empty. "default"
    // keeps "defau" and takes 11 digest bytes; "hw:0" keeps its 4 characters and takes 12.
    std::memcpy(id.data() + prefix, digest, id.size() - prefix);
    return id;
}

void FillPlayerFormat(IoFormatInfo& format) {
    Fill16BitAt44100(format);
    format.flags = kOutputFlags;
    format.kind = IoKindFile;
    CopyText(format.fileExtension, sizeof format.fileExtension, "wav");
    format.channelCount = 1;
    CopyText(format.name, sizeof format.name, "(file) 44100hz Mono wav player");
}

void FillInputFormat(IoFormatInfo& format, int32_t kind, const std::vector<std::string>& channels,
                     const std::string& name) {
    Fill16BitAt44100(format);
    format.flags = kInputFlags;
    format.kind = kind;
    // Capped before the narrowing cast and the loop, so that the count and the names agree: 70
    // channels are reported as 64.
    const size_t listed = std::min<size_t>(channels.size(), IoMaxChannels);
    format.channelCount = static_cast<uint16_t>(listed);
    for (size_t k = 0; k < listed; ++k)
        CopyText(format.channelNames[k], IoChannelNameSize, channels[k]);
    CopyText(format.name, sizeof format.name, name);
}

}  // namespace module_common
