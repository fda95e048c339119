#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nidaq {

// Splits a comma-separated list as NI-DAQmx returns it ("Dev1, Dev2") into its entries, each
// stripped of surrounding white space. Empty entries carry no name and are left out.
std::vector<std::string> SplitDaqList(std::string_view text);

}  // namespace nidaq
