#pragma once

namespace warblex::host {

// The warblex program: parses the command line (devices, run, demo), runs the command and
// answers the process exit code: 0 done, 1 the engine did not start, 2 bad input.
int RunCommandLine(int argc, char** argv);

}  // namespace warblex::host
