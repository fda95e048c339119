// A library that ends the process that loads it, with status 0, from its constructor.
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) int TrialSymbol() {
    return 7;
}

__attribute__((constructor)) static void EndTheProcess() {
    ::_exit(0);
}
