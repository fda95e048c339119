// warblex run --dry-run: the session is checked as for a run, each bird is shown with its
// active hours for the coming days, and nothing is created or started.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "fixture_config.h"
#include "host_process.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

// Whether `line` is `shape`, in which each 'd' stands for a digit.
bool Fits(const std::string& line, const std::string& shape) {
    if (line.size() != shape.size())
        return false;
    for (size_t i = 0; i < line.size(); ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == 'd' ? !digit : line[i] != shape[i])
            return false;
    }
    return true;
}

TEST(DryRun, ShowsEachBirdsWindowsForAWeekAndCreatesNothing) {
    fixture::ModuleFolder modules;
    modules.InstallGood(fixture::GoodModuleConfig{});
    TempFolder work;
    WriteFile(work.Path() / "session.toml", R"toml(Location = { latitude = 52.1, longitude = 5.2 }
ActiveHours = [["sunrise-00:30", "sunrise+03:00"], ["21:00", "05:00"]]

[[bird]]
Name = "Robin"
input = { module = "Fixture IO Module", device = "Mono In" }

[[bird]]
Name = "Wren"
Master = "Robin"
input = { module = "Fixture IO Module", device = "Stereo In", channel = "right" }
)toml");
    const HostResult result =
        RunHost("run session.toml --dry-run --modules " + Quote(modules.Base()), work.Path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    const std::string& out = result.out;
    EXPECT_NE(out.find("Robin: records on peaks\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    active hours: sunrise-00:30 to sunrise+03:00, 21:00 to 05:00 at "
                       "52.100N 5.200E\n"),
              std::string::npos)
        << out;
    // A day: the dawn window, then the night's, which ends the next day.
    size_t days = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        days += Fits(line, "      dddd-dd-dd  dd:dd to dd:dd, 21:00 to 05:00 (dddd-dd-dd)") ? 1 : 0;
    EXPECT_EQ(days, 7u) << out;
    EXPECT_NE(out.find("      now ("), std::string::npos) << out;
    EXPECT_NE(out.find("Wren: records when \"Robin\" does\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Beginning initialization sequence"), std::string::npos);
    EXPECT_FALSE(fs::exists(work.Path() / "temp"));
    EXPECT_FALSE(fs::exists(work.Path() / "completed"));
}

}  // namespace
}  // namespace hosttest
