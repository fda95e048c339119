#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A GUID as its 16 bytes in the order of the text form (the byte order of libuuid).
using Guid = std::array<uint8_t, 16>;

// A new random GUID.
Guid NewGuid();
// The 36-character text form: upper-case hex with hyphens, no braces.
std::string GuidText(const Guid& guid);
// The text form in braces, as registry keys and values name classes: "{6B0C...}".
std::string GuidKeyText(const Guid& guid);

namespace guid_detail {

constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr std::optional<Guid> Parse(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        return std::nullopt;
    Guid guid{};
    size_t byte = 0;
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        guid[byte++] = static_cast<uint8_t>(high * 16 + low);
        i += 2;
    }
    return guid;
}

}  // namespace guid_detail

// Reads the 36-character text form, with or without braces, in either case; nothing for any
// other text.
constexpr std::optional<Guid> GuidFromText(std::string_view text) {
    return guid_detail::Parse(text);
}

// A fixed GUID written in the source: a malformed literal does not compile.
consteval Guid GuidLiteral(const char* text) {
    const std::optional<Guid> guid = guid_detail::Parse(text);
    if (!guid)
        throw "malformed GUID literal";
    return *guid;
}

}  // namespace platform
