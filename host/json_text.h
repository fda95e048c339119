#pragma once

#include <string>
#include <string_view>

namespace warblex::host {

// `text` as a JSON string, with its quotes. Control characters are escaped; bytes that are not
// valid UTF-8 become U+FFFD, so that the output always parses.
std::string JsonString(std::string_view text);

// A number of seconds as JSON, with millisecond resolution ("12.345").
std::string JsonSeconds(double seconds);

}  // namespace warblex::host
