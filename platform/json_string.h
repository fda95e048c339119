#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` as a JSON string, with its quotes. Control characters are escaped; bytes that are not
// valid UTF-8 become U+FFFD, so that the output always parses.
std::string JsonString(std::string_view text);

}  // namespace platform
