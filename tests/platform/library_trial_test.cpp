// The trial load in a process of its own tells a library that loads from one that the loader
// refuses, one that lacks the symbol, and one that ends the process while it loads.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/library_trial.h"

namespace {

TEST(LibraryTrial, EachWayALoadCanEndIsToldApart) {
    const struct {
        const char* what;
        std::string path;
        const char* symbol;
        platform::LibraryTrial expected;
    } cases[] = {
        {"a library with the symbol", TRIAL_PLAIN_LIBRARY, "TrialSymbol",
         platform::LibraryTrial::Loads},
        {"a library without the symbol", TRIAL_PLAIN_LIBRARY, "NoSuchSymbol",
         platform::LibraryTrial::DoesNotLoad},
        {"no library at all", "/nonexistent/library.so", "TrialSymbol",
         platform::LibraryTrial::DoesNotLoad},
        {"a library that exits with 0 while it loads", TRIAL_EXITING_LIBRARY, "TrialSymbol",
         platform::LibraryTrial::Crashes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::TryLoadLibrary(c.path, c.symbol, 10000), c.expected);
    }
}

// Libraries whose constructors stall cost one time-out together, not one each: the probes run
// side by side. The rendezvous library loads only when all its probes run at once; one after
// another, each would stall until its time-out.
TEST(LibraryTrial, AFolderIsTriedSideBySideWithResultsInOrder) {
    const std::filesystem::path meeting = std::filesystem::temp_directory_path() /
                                          ("wbtrial-rendezvous-" + std::to_string(::getpid()));
    std::filesystem::remove_all(meeting);
    std::filesystem::create_directories(meeting);
    const size_t waiting = 4;
    static_assert(4 <= platform::kTrialsAtOnce);
    ::setenv("TRIAL_RENDEZVOUS_DIR", meeting.c_str(), 1);
    ::setenv("TRIAL_RENDEZVOUS_COUNT", std::to_string(waiting).c_str(), 1);

    std::vector<std::string> paths(waiting, TRIAL_RENDEZVOUS_LIBRARY);
    paths.insert(paths.begin() + 1, TRIAL_EXITING_LIBRARY);
    paths.push_back("/nonexistent/library.so");
    const std::vector<platform::LibraryTrial> trials =
        platform::TryLoadLibraries(paths, "TrialSymbol", 20000);

    ::unsetenv("TRIAL_RENDEZVOUS_DIR");
    ::unsetenv("TRIAL_RENDEZVOUS_COUNT");
    std::filesystem::remove_all(meeting);
    using platform::LibraryTrial;
    EXPECT_EQ(trials, (std::vector<LibraryTrial>{LibraryTrial::Loads, LibraryTrial::Crashes,
                                                 LibraryTrial::Loads, LibraryTrial::Loads,
                                                 LibraryTrial::Loads, LibraryTrial::DoesNotLoad}));
}

// More stalling libraries than probes run at once: the later ones wait for a free place and
// every one is still killed at its own time-out.
TEST(LibraryTrial, StallingLibrariesBeyondTheProbesAtOnceAreAllToldStalled) {
    const std::filesystem::path meeting =
        std::filesystem::temp_directory_path() / ("wbtrial-stall-" + std::to_string(::getpid()));
    std::filesystem::create_directories(meeting);
    ::setenv("TRIAL_RENDEZVOUS_DIR", meeting.c_str(), 1);
    ::setenv("TRIAL_RENDEZVOUS_COUNT", "100000", 1);  // never met: every load stalls
    std::vector<std::string> paths(platform::kTrialsAtOnce + 2, TRIAL_RENDEZVOUS_LIBRARY);
    paths.push_back(TRIAL_PLAIN_LIBRARY);
    const std::vector<platform::LibraryTrial> trials =
        platform::TryLoadLibraries(paths, "TrialSymbol", 200);
    ::unsetenv("TRIAL_RENDEZVOUS_DIR");
    ::unsetenv("TRIAL_RENDEZVOUS_COUNT");
    std::filesystem::remove_all(meeting);
    ASSERT_EQ(trials.size(), paths.size());
    for (size_t i = 0; i + 1 < trials.size(); ++i)
        EXPECT_EQ(trials[i], platform::LibraryTrial::Crashes) << i;
    EXPECT_EQ(trials.back(), platform::LibraryTrial::Loads);
}

}  // namespace
