/*
 * Builds a device's 16-byte identity from the start of its name and a SHA-1 digest over three
 * texts; the same texts in the same order give the same bytes on every run.
 */
#include "modules/nidaq/device_id.h"

#include <nettle/sha1.h>

#include <algorithm>
#include <cstring>

namespace nidaq {
namespace {

constexpr size_t kMaxNamePrefix = 5;

void HashText(sha1_ctx& context, std::string_view text) {
    sha1_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
}

}  // namespace

DeviceIdBytes MakeDeviceId(std::string_view moduleId, std::string_view deviceName,
                           std::string_view taskName) {
    sha1_ctx context;
    sha1_init(&context);
    HashText(context, moduleId);
    HashText(context, deviceName);
    HashText(context, taskName);
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);

    DeviceIdBytes id{};
    size_t prefix = std::min(deviceName.size(), kMaxNamePrefix);
    std::memcpy(id.data(), deviceName.data(), prefix);
    // "Dev1" leaves 12 bytes for the digest, a name of five or more characters 11; the digest has
    // 20.
    std::memcpy(id.data() + prefix, digest, id.size() - prefix);
    return id;
}

}  // namespace nidaq
