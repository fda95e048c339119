#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace warblex::regsvr {

// Registers (or with "-u" first, unregisters) the module named by the one other argument:
// loads it, calls its DllRegisterServer or DllUnregisterServer, and says what it did on `out`,
// or what went wrong on `err` (the code's text, and when the registry is the cause, why).
// Answers the process's exit code: 0 only on success, 1 when the module fails or cannot be
// used, 2 for a wrong command line.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace warblex::regsvr
