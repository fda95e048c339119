/*
 * Formats text and seconds as JSON values for the lines the host writes.
 */
#include "host/json_text.h"

#include <cmath>
#include <cstdio>

#include "platform/json_string.h"

namespace warblex::host {

std::string JsonString(std::string_view text) {
    return platform::JsonString(text);
}

std::string JsonSeconds(double seconds) {
    // JSON has no form for NaN or infinity, so these are written as 0.000.
    if (!std::isfinite(seconds))
        seconds = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

}  // namespace warblex::host
