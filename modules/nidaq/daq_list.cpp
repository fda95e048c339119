/*
 * Splits text at its commas, trimming each piece as a view into the caller's text and copying just
 * the non-empty ones into strings.
 */
#include "modules/nidaq/daq_list.h"

namespace nidaq {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::vector<std::string> SplitDaqList(std::string_view text) {
    std::vector<std::string> entries;
    while (true) {
        size_t comma = text.find(',');
        // With no comma left the count is npos and substr takes the rest: "Dev1, Dev2" gives
        // "Dev1", then " Dev2", which is trimmed.
        std::string_view entry = Trimmed(text.substr(0, comma));
        if (!entry.empty())
            entries.emplace_back(entry);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return entries;
}

}  // namespace nidaq
