/*
 * Copies a string byte by byte, spelling control bytes out as visible hex.
 */
#include "host/console_text.h"

namespace warblex::host {

std::string ConsoleText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        // Unsigned, because where char is signed UTF-8 bytes would be negative and count as below
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            safe += "\\x";
            // High nibble first: 0x1B gives '1', then 'B'.
            safe += kHex[byte >> 4];
            safe += kHex[byte & 0xF];
        } else {
            safe += c;
        }
    }
    return safe;
}

}  // namespace warblex::host
