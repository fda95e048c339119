#include "modules/alsa/alsa_device.h"

#include <nettle/sha1.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "modules/alsa/module_identity.h"
#include "modules/common/module_base.h"

namespace alsa {
namespace {

constexpr size_t kMaxIdPrefix = 5;

void Hash(sha1_ctx& context, std::string_view text) {
    sha1_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
}

// The identity across runs: up to five leading characters of the card id (of the PCM name for
// a PCM of no card), so that the bytes begin readably, then the leading bytes of the SHA-1
// digest of the module id, the card id and the PCM name. The card id, not the card's number,
// names the card, so a session keeps its device when the cards come up in another order.
void MakeDeviceId(uint8_t* id, const std::string& pcmName) {
    const std::string card = CardIdOf(pcmName);
    sha1_ctx context;
    sha1_init(&context);
    Hash(context, kModuleId);
    Hash(context, card);
    Hash(context, pcmName);
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    const std::string& readable = card.empty() ? pcmName : card;
    const size_t prefix = std::min(readable.size(), kMaxIdPrefix);
    std::memcpy(id, readable.data(), prefix);
    std::memcpy(id + prefix, digest, IoDeviceIdSize - prefix);
}

void NameChannels(IoFormatInfo& format, unsigned channels) {
    format.channelCount = static_cast<uint16_t>(std::min<unsigned>(channels, IoMaxChannels));
    for (unsigned c = 0; c < format.channelCount; ++c) {
        std::string name = channels == 1   ? std::string("mono")
                           : channels == 2 ? std::string(c == 0 ? "left" : "right")
                                           : "ch " + std::to_string(c + 1);
        module_common::CopyText(format.channelNames[c], IoChannelNameSize, name);
    }
}

}  // namespace

std::string CardIdOf(const std::string& pcmName) {
    const size_t at = pcmName.find("CARD=");
    if (at == std::string::npos)
        return {};
    const size_t start = at + 5;
    const size_t end = pcmName.find(',', start);
    return pcmName.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

AlsaDevice::AlsaDevice(std::string pcmName, int direction, unsigned channels)
    : pcmName_(std::move(pcmName)), direction_(direction), channels_(channels),
      info_(std::make_unique<IoDeviceInfo>()) {
    BuildInfo();
}

bool AlsaDevice::HasDeviceId(const uint8_t* deviceId) const {
    return std::memcmp(info_->deviceId, deviceId, IoDeviceIdSize) == 0;
}

void AlsaDevice::BuildInfo() {
    std::memset(info_.get(), 0, sizeof(IoDeviceInfo));
    MakeDeviceId(info_->deviceId, pcmName_);
    module_common::CopyText(info_->name, IoDeviceNameSize, pcmName_);
    if (channels_ == 0)
        return;
    IoFormatInfo& format = info_->formats[0];
    info_->formatCount = 1;
    format.bitsPerSample = 16;
    format.bytesPerSample = 2;
    format.maxSampleRate = kRate;
    format.minSampleRate = kRate;
    if (direction_ == IoDirectionOutput) {
        format.flags = 0x01;
        format.kind = IoKindFile;
        module_common::CopyText(format.fileExtension, IoFileExtensionSize, "wav");
        format.channelCount = 1;
        module_common::CopyText(format.name, IoFormatNameSize, "(file) 44100hz Mono wav player");
        return;
    }
    // Two channels are one interleaved stream that the birds of both sides share; one channel,
    // and each channel of a device with more, is a stream of its own (the streams of one
    // device share one read of it).
    format.flags = 0x20;
    format.kind = channels_ == 2 ? IoKindInterleavedPcm : IoKindPcm;
    NameChannels(format, channels_);
    module_common::CopyText(format.name, IoFormatNameSize,
                            channels_ == 2   ? "44100hz pcm stereo"
                            : channels_ == 1 ? "44100hz pcm mono"
                                             : "44100hz pcm " + std::to_string(channels_) + " ch");
}

}  // namespace alsa
