#pragma once

#include <string>

namespace platform {

// Sets a variable of the process environment for this process and the programs it starts.
// Not safe while other threads read the environment: set variables before starting them.
bool SetEnvironmentVariable(const std::string& name, const std::string& value);

}  // namespace platform
