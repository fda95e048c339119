// A library that loads and exports one symbol.
extern "C" __attribute__((visibility("default"))) int TrialSymbol() {
    return 7;
}
