// The warblex program: everything is in the host library.
#include "host/command_line.h"

int main(int argc, char** argv) {
    return warblex::host::RunCommandLine(argc, argv);
}
