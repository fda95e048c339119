#include "modules/alsa/alsa_device.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "modules/alsa/module_identity.h"
#include "modules/common/device_info.h"
#include "modules/common/module_base.h"

namespace alsa {

std::string CardIdOf(const std::string& pcmName) {
    const size_t at = pcmName.find("CARD=");
    if (at == std::string::npos)
        return {};
    const size_t start = at + 5;
    const size_t end = pcmName.find(',', start);
    return pcmName.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

AlsaDevice::AlsaDevice(std::string pcmName, int direction, unsigned channels)
    : pcmName_(std::move(pcmName)),
      direction_(direction),
      channels_(channels),
      info_(std::make_unique<IoDeviceInfo>()) {
    BuildInfo();
}

bool AlsaDevice::HasDeviceId(const uint8_t* deviceId) const {
    return std::memcmp(info_->deviceId, deviceId, IoDeviceIdSize) == 0;
}

void AlsaDevice::BuildInfo() {
    std::memset(info_.get(), 0, sizeof(IoDeviceInfo));
    // The card id, not the card's number, names the card, so that a session keeps its device
    // when the cards come up in another order. The bytes begin with the card id (the PCM name
    // for a PCM of no card).
    const std::string card = CardIdOf(pcmName_);
    const module_common::DeviceIdBytes id =
        module_common::HashedDeviceId(card.empty() ? pcmName_ : card, {kModuleId, card, pcmName_});
    std::memcpy(info_->deviceId, id.data(), id.size());
    module_common::CopyText(info_->name, IoDeviceNameSize, pcmName_);
    if (channels_ == 0)
        return;
    info_->formatCount = 1;
    if (direction_ == IoDirectionOutput) {
        module_common::FillPlayerFormat(info_->formats[0]);
        return;
    }
    // Two channels are one interleaved stream that the birds of both sides share; one channel,
    // and each channel of a device with more, is a stream of its own (the streams of one
    // device share one read of it).
    std::vector<std::string> names;
    for (unsigned c = 0; c < channels_; ++c) {
        names.push_back(channels_ == 1   ? std::string("mono")
                        : channels_ == 2 ? std::string(c == 0 ? "left" : "right")
                                         : "ch " + std::to_string(c + 1));
    }
    module_common::FillInputFormat(
        info_->formats[0], channels_ == 2 ? IoKindInterleavedPcm : IoKindPcm, names,
        channels_ == 2   ? "44100hz pcm stereo"
        : channels_ == 1 ? "44100hz pcm mono"
                         : "44100hz pcm " + std::to_string(channels_) + " ch");
}

}  // namespace alsa
