#pragma once

#include <string>
#include <string_view>

namespace warblex::host {

// `text` made safe to print on a terminal: control characters (below 0x20, and 0x7F), which a
// name in a session may hold and which would move the cursor, clear the screen or start an
// escape sequence, become "\xNN". Everything else, UTF-8 included, is kept as it is.
std::string ConsoleText(std::string_view text);

}  // namespace warblex::host
