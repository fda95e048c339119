#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Where PrepareTomlText refused a text.
struct TomlTextError {
    int line = 0;
    std::string message;
};

// Rewrites TOML text into an equivalent pure-ASCII form before it reaches the TOML library.
//
// The TOML library of this platform (toml++ 3.3) reaches undefined behaviour on some input:
// its white-space table is wrong for several blocks of non-ASCII code points, and a few
// malformed table headers and brackets break its internal assumptions. Files that users edit by
// hand must never crash a recorder, so every text goes through here first:
// - non-ASCII characters in strings become \uXXXX / \UXXXXXXXX escapes (literal strings are
//   turned into basic strings, with their backslashes and quotes escaped), so the values are
//   unchanged;
// - non-ASCII characters in comments become "?";
// - non-ASCII characters anywhere else, invalid UTF-8, a table header without a key and a
//   closing bracket that does not match the last one opened are refused with the line.
// Line numbers are kept, so the library's own error lines still name the user's line.
bool PrepareTomlText(std::string_view text, std::string& prepared, TomlTextError& error);

// Bounds on what a caller is willing to parse; 0 means no bound.
struct TomlTextLimits {
    size_t maxBytes = 0;
    // Arrays and inline tables open at once (a table header's brackets count while it is read).
    // The library parses these by recursion, so a deep enough text would exhaust the stack.
    size_t maxNesting = 0;
};

// Limits for files that users edit by hand (task stores, sessions): far beyond any real file,
// small enough that no such file can exhaust memory or the stack.
inline constexpr TomlTextLimits kHandEditedTomlLimits{1024 * 1024, 16};

// As above, and also refuses a text longer than limits.maxBytes (the line of the first byte
// beyond the bound) and brackets nested deeper than limits.maxNesting (the line of the opening
// one too many), both before anything of the text is rewritten.
bool PrepareTomlText(std::string_view text, std::string& prepared, TomlTextError& error,
                     const TomlTextLimits& limits);

}  // namespace platform
