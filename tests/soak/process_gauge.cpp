/*
 * Takes a snapshot of this process's resources from procfs and works out how long a soak run may
 * be. The sanitizer macros are settled first, because they decide whether the snapshot carries a
 * heap figure and which default budget applies. Both factories start from a default-built struct,
 * so a field they leave alone keeps its header default.
 */
#include "process_gauge.h"

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WARBLEX_SOAK_TSAN 1
#endif
#if __has_feature(address_sanitizer)
#define WARBLEX_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define WARBLEX_SOAK_TSAN 1
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WARBLEX_SOAK_ASAN 1
#endif

#if defined(WARBLEX_SOAK_TSAN) || defined(WARBLEX_SOAK_ASAN)
// The heap in use, offered by both sanitizer runtimes (their header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace warblex::soak {
namespace {

namespace fs = std::filesystem;

// A folder that cannot be opened throws filesystem_error instead of counting as 0.
int64_t EntriesOf(const char* folder) {
    int64_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

// VmRSS of /proc/self/status, in KiB.
int64_t ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The key is 6 characters; strtoll skips the padding after it and stops at the unit, so
        // "VmRSS:   5120 kB" gives 5120.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtoll(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

int PositiveOr(const char* variable, int fallback) {
    const char* text = std::getenv(variable);
    // Unset, non-numeric, zero and negative values all end in the fallback, while "20s" counts as
    // 20.
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? static_cast<int>(value) : fallback;
}

}  // namespace

ProcessGauge ProcessGauge::Now() {
    ProcessGauge gauge;
    gauge.threads = EntriesOf("/proc/self/task");
    // The iterator's own descriptor is counted every time alike.
    gauge.fds = EntriesOf("/proc/self/fd");
    gauge.rssKiB = ResidentKiB();
#if defined(WARBLEX_SOAK_TSAN) || defined(WARBLEX_SOAK_ASAN)
    gauge.heapKiB = static_cast<int64_t>(__sanitizer_get_current_allocated_bytes() / 1024);
#endif
    return gauge;
}

std::string ProcessGauge::Text() const {
    std::ostringstream text;
    text << "threads " << threads << ", fds " << fds << ", RSS " << rssKiB << " KiB";
    if (heapKiB >= 0)
        text << ", heap in use " << heapKiB << " KiB";
    return text.str();
}

SoakBudget SoakBudget::FromEnvironment() {
    SoakBudget budget;
#if defined(WARBLEX_SOAK_TSAN)
    // Every access is instrumented: a tenth of the cycles still crosses every edge many times.
    budget.cycles = 50;
    budget.build = "ThreadSanitizer";
#elif defined(WARBLEX_SOAK_ASAN)
    budget.build = "AddressSanitizer";
#endif
    // The overrides come last, with the build's default as fallback: under ThreadSanitizer an
    // unset cycles variable leaves 50, and "200" gives 200.
    budget.seconds = PositiveOr("WARBLEX_SOAK_SECONDS", budget.seconds);
    budget.cycles = PositiveOr("WARBLEX_SOAK_CYCLES", budget.cycles);
    return budget;
}

}  // namespace warblex::soak
