#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace warblex {

// Standard base64 (alphabet A-Z a-z 0-9 + /, "=" padding to a multiple of four characters).
std::string Base64Encode(const uint8_t* data, size_t size);

// Decodes `text` up to its first "=" or first character outside the alphabet, whichever comes
// first; the characters before it are decoded, a trailing group of two or three characters
// giving one or two bytes (a single leftover character gives none). Never fails.
std::vector<uint8_t> Base64Decode(std::string_view text);

// Decodes `text` into a field of `size` bytes: when the text decodes to at least `size` bytes
// the first `size` fill the field, otherwise the field is zero-filled (never half-filled).
void Base64DecodeInto(std::string_view text, uint8_t* field, size_t size);

}  // namespace warblex
