/*
 * Converts between raw bytes and base64 text. Both directions gather 24 bits in one integer, three
 * bytes on one side and four 6-bit characters on the other. Base64DecodeInto runs the decoder and
 * then applies an all-or-nothing rule to a field of fixed size.
 */
#include "birds/base64.h"

#include <cstring>

namespace warblex {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a character, or -1 outside the alphabet.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(const uint8_t* data, size_t size) {
    std::string text;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const size_t n = size - i < 3 ? size - i : 3;
        // Bytes fill the group from the top, so absent ones leave zero bits: a lone 0x4D gives
        // 0x4D0000, sextets 19 and 16, and the text "TQ==".
        uint32_t group = static_cast<uint32_t>(data[i]) << 16;
        if (n > 1)
            group |= static_cast<uint32_t>(data[i + 1]) << 8;
        if (n > 2)
            group |= data[i + 2];
        text.push_back(kAlphabet[(group >> 18) & 0x3F]);
        text.push_back(kAlphabet[(group >> 12) & 0x3F]);
        text.push_back(n > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        text.push_back(n > 2 ? kAlphabet[group & 0x3F] : '=');
    }
    return text;
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int sextets = 0;
    for (char c : text) {
        const int value = SextetOf(c);
        if (value < 0)
            break;  // "=" or a foreign character ends the text
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++sextets == 4) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            bytes.push_back(static_cast<uint8_t>(group >> 8));
            bytes.push_back(static_cast<uint8_t>(group));
            group = 0;
            sextets = 0;
        }
    }
    // Two leftover sextets hold 12 bits, one byte and four spare bits to shift out; three hold 18,
    // two bytes and two spare bits. "TQ" gives 19 * 64 + 16 = 1232, and 1232 >> 4 = 77, which is
    // 0x4D.
    if (sextets == 2) {
        bytes.push_back(static_cast<uint8_t>(group >> 4));
    } else if (sextets == 3) {
        bytes.push_back(static_cast<uint8_t>(group >> 10));
        bytes.push_back(static_cast<uint8_t>(group >> 2));
    }
    return bytes;
}

void Base64DecodeInto(std::string_view text, uint8_t* field, size_t size) {
    if (size == 0)
        return;
    const std::vector<uint8_t> bytes = Base64Decode(text);
    if (bytes.size() >= size) {
        std::memcpy(field, bytes.data(), size);
    } else {
        std::memset(field, 0, size);
    }
}

}  // namespace warblex
