#pragma once

#include <cstdint>
#include <string>

namespace warblex::soak {

// What the process holds at one moment, read from /proc/self: threads, open file
// descriptors and resident memory; under a sanitizer also the heap in use, which is what to
// compare there, as the sanitizer keeps freed memory resident for a while (quarantine).
struct ProcessGauge {
    int64_t threads = 0;
    int64_t fds = 0;
    int64_t rssKiB = 0;
    int64_t heapKiB = -1;  // -1: not known in this build

    static ProcessGauge Now();
    // The memory to compare across a run: the heap in use where known, otherwise RSS.
    int64_t MemoryKiB() const { return heapKiB >= 0 ? heapKiB : rssKiB; }
    std::string Text() const;
};

// The budget a run of the soak suite may spend: its length in seconds and its number of engine
// cycles, smaller where a sanitizer slows everything down, and WARBLEX_SOAK_SECONDS /
// WARBLEX_SOAK_CYCLES to override them.
struct SoakBudget {
    int seconds = 60;
    int cycles = 500;
    const char* build = "normal";

    static SoakBudget FromEnvironment();
};

}  // namespace warblex::soak
