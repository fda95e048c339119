// The trial load in a process of its own tells a library that loads from one that the loader
// refuses, one that lacks the symbol, and one that ends the process while it loads.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
