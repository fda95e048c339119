// Runs that need real time to show their fault: an input whose start fails (the module waits a
// minute for it) and a bird whose input stops delivering.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixture_config.h"
#include "host_process.h"
#include "json_value.h"
#include "nidaq_session.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

// One bird's broken input must fail the run as a whole without stopping the other bird.
TEST(HostSlow, AnInputThatDoesNotStartIsNamedMarkedAndFailsTheRun) {
    // This test needs the real module file, so it is skipped where that was not built.
    if (!fs::exists(NIDAQ_MODULE_PATH))
        GTEST_SKIP() << "the wb_Nidaq module is not built";
    TempFolder work;
    WriteFile(work.Path() / "store.toml", kStoreWithABrokenInput);
    // The order matters: the summary lists birds as the session does, so index 0 is Robin and
    // index 1 is Wren.
    WriteFile(
        work.Path() / "session.toml",
        "TaskStore = \"store.toml\"\n" + NidaqBird("Robin", "broken") + NidaqBird("Wren", "good"));
    const HostResult result =
        RunHost("run session.toml --seconds 1 --summary summary.json", work.Path());
    // A code of its own, apart from 1 for an engine that does not start and 2 for a bad session.
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("the input of bird \"Robin\" did not start"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("\"Wren\""), std::string::npos) << result.err;
    JsonValue summary;
    ASSERT_TRUE(ParseJson(ReadFile(work.Path() / "summary.json"), summary));
    // The kind is checked as well because `boolean` is false by default; a value of another type
    // would otherwise pass as false.
    EXPECT_EQ(summary["birds"][0]["input_failed"].kind, JsonValue::Kind::Bool);
    EXPECT_TRUE(summary["birds"][0]["input_failed"].boolean);
    EXPECT_EQ(summary["birds"][1]["input_failed"].kind, JsonValue::Kind::Bool);
    EXPECT_FALSE(summary["birds"][1]["input_failed"].boolean);
    EXPECT_GT(summary["birds"][1]["seconds_processed"].number, 0);
}

// The warning concerns one bird only and leaves the run successful.
TEST(HostSlow, ABirdThatReceivesNoAudioGetsAWarning) {
    fixture::ModuleFolder modules;
    fixture::GoodModuleConfig config;
    config.maxBlocks = 1;  // one block, then the input stays silent
    modules.InstallGood(config);
    TempFolder work;
    WriteFile(work.Path() / "session.toml",
              "[[bird]]\nName = \"Robin\"\n"
              "input = { module = \"Fixture IO Module\", device = \"Mono In\" }\n");
    // Eleven seconds leave one second of margin over the ten without audio that bring the warning.
    const HostResult result =
        RunHost("run session.toml --seconds 11 --modules " + Quote(modules.Base()), work.Path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Robin: WARNING: no audio has reached the bird for 10 s"),
              std::string::npos)
        << result.out;
}

}  // namespace
}  // namespace hosttest
