#pragma once

#include <string>

namespace hosttest {

// A task store for the stand-in NI-DAQmx runtime with two input tasks of one channel each:
// "Dev1_wbinput_good (simulated)", a tone, and "Dev1_wbinput_broken (simulated)", whose start
// fails.
inline constexpr const char* kStoreWithABrokenInput = R"toml([[device]]
name = "Dev1"
simulated = true

[[task]]
name = "wbinput_good"
direction = "input"
channels = ["Dev1_ai0"]
  [[task.source]]
  kind = "tone"

[[task]]
name = "wbinput_broken"
direction = "input"
channels = ["Dev1_ai1"]
faults = { start_fails = true }
)toml";

// A [[bird]] table on one of those inputs ("good" or "broken").
inline std::string NidaqBird(const std::string& name, const std::string& input) {
    return "[[bird]]\nName = \"" + name +
           "\"\ninput = { module = \"Nidaq IO Module\", device = \"Dev1_wbinput_" + input +
           " (simulated)\" }\n";
}

}  // namespace hosttest
