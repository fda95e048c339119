// Fuzzes the base64 decoding behind a bird's module and device IDs (string IDs 9 to 12): the raw
// decoder on the whole input, then the input split at its line breaks into four texts set as the
// four IDs of a fresh bird, after which every ID of the bird is read back.
//
// The decoder must keep its promises: it decodes exactly the characters before the first one
// outside the alphabet, what it gives encodes back to an equivalent text, and a field is either
// filled completely from the start of the text or left all zero.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "birds/base64.h"
#include "birds/bird_settings.h"

namespace {

using warblex::Base64Decode;
using warblex::Base64DecodeInto;
using warblex::Base64Encode;

bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The length of the text the decoder reads: up to the first character outside the alphabet.
size_t DecodedPrefix(std::string_view text) {
    size_t n = 0;
    while (n < text.size() && InAlphabet(text[n]))
        ++n;
    return n;
}

void CheckDecoder(std::string_view text) {
    const size_t prefix = DecodedPrefix(text);
    const std::vector<uint8_t> bytes = Base64Decode(text);
    const size_t leftover = prefix % 4;
    Check(bytes.size() == prefix / 4 * 3 + (leftover > 1 ? leftover - 1 : 0));
    // The decoder stops at the prefix: what follows it changes nothing.
    Check(Base64Decode(text.substr(0, prefix)) == bytes);
    // Encoding the bytes and decoding them again gives the same bytes.
    const std::string encoded = Base64Encode(bytes.data(), bytes.size());
    Check(encoded.size() % 4 == 0);
    Check(Base64Decode(encoded) == bytes);
    // The encoded text agrees with the decoded one wherever it carries whole groups.
    const size_t whole = prefix / 4 * 4;
    Check(encoded.compare(0, whole, text.substr(0, whole)) == 0);

    // A field of each size a bird uses, and a few others, with guard bytes on both sides.
    for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{16}, size_t{36},
                        bytes.size(), bytes.size() + 1}) {
        constexpr size_t kGuard = 8;
        std::vector<uint8_t> area(size + 2 * kGuard, 0xA5);
        Base64DecodeInto(text, area.data() + kGuard, size);
        for (size_t i = 0; i < kGuard; ++i) {
            Check(area[i] == 0xA5);
            Check(area[kGuard + size + i] == 0xA5);
        }
        const uint8_t* field = area.data() + kGuard;
        if (size == 0)
            continue;
        if (bytes.size() >= size) {
            Check(std::memcmp(field, bytes.data(), size) == 0);
        } else {
            for (size_t i = 0; i < size; ++i)
                Check(field[i] == 0);
        }
    }
}

// What an ID holding a field of `size` bytes must answer after `text` was set.
std::string ExpectedField(const std::string& text, size_t size) {
    std::vector<uint8_t> field(size, 0);
    const std::vector<uint8_t> bytes = Base64Decode(text);
    if (bytes.size() >= size)
        field.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    return Base64Encode(field.data(), field.size());
}

void CheckSettings(std::string_view input) {
    std::string texts[4];
    size_t at = 0;
    for (int i = 0; i < 4 && at <= input.size(); ++i) {
        const size_t end = i == 3 ? input.size() : input.find('\n', at);
        const size_t stop = end == std::string_view::npos ? input.size() : end;
        texts[i] = std::string(input.substr(at, stop - at));
        at = stop + 1;
    }

    warblex::BirdSettings bird;
    const int32_t ids[4] = {
        warblex::StringValueId::InputModuleId, warblex::StringValueId::InputDeviceId,
        warblex::StringValueId::OutputModuleId, warblex::StringValueId::OutputDeviceId};
    const size_t sizes[4] = {IoModuleIdLength, IoDeviceIdSize, IoModuleIdLength, IoDeviceIdSize};
    for (int i = 0; i < 4; ++i)
        bird.SetStringValue(ids[i], texts[i]);

    for (int i = 0; i < 4; ++i)
        Check(bird.GetStringValue(ids[i]) == ExpectedField(texts[i], sizes[i]));
    // Every other value is still readable, whatever the IDs hold.
    for (int32_t id = -2; id <= 16; ++id)
        (void)bird.GetStringValue(id);
    for (int32_t id = -2; id <= 31; ++id)
        (void)bird.GetLongValue(id);
    for (int32_t id = -2; id <= 3; ++id)
        (void)bird.GetFloatValue(id);
    // Setting a value read back leaves it as it is.
    for (int i = 0; i < 4; ++i) {
        const std::string value = bird.GetStringValue(ids[i]);
        bird.SetStringValue(ids[i], value);
        Check(bird.GetStringValue(ids[i]) == value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckDecoder(input);
    CheckSettings(input);
    return 0;
}
