// warblex devices on the staged modules: every module is listed with what it says of itself:
// which NI-DAQmx runtime wb_Nidaq found, why wb_alsa lists nothing (an ALSA configuration that
// does not parse), why wb_jack lists nothing (no server).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host_process.h"
#include "json_value.h"
#include "platform/environment.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

// The lines of the table from the module named `name` to the next module (or the end).
std::string ModuleBlock(const std::string& table, const std::string& name) {
    // The quotes and the word after them tie the match to a module's heading, so the bare name
    // elsewhere in the table is not taken for it.
    const size_t start = table.find("\"" + name + "\"  version");
    if (start == std::string::npos)
        return {};
    // A blank line ends a module's block. The last module may have none after it, and then the
    // block runs to the end of the table.
    const size_t next = table.find("\n\n", start);
    return table.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

TEST(HostDevicesTest, EveryModuleIsListedWithWhatItSaysOfItself) {
    TempFolder work;
    // The module lies one folder below the stage, so two steps up from its path lead to the folder
    // that holds libnicaiu.so.
    const fs::path stage = fs::path(NIDAQ_MODULE_PATH).parent_path().parent_path();
    // The same library under a second path lets the status line show which of the two was loaded:
    // only the variable leads to this copy.
    const fs::path copy = work.Path() / "vendor" / "libnicaiu.so";
    fs::create_directories(copy.parent_path());
    fs::copy_file(stage / "libnicaiu.so", copy);
    // The table joins device and task names, so Dev1 and wbinput_garden are looked for below as
    // Dev1_wbinput_garden.
    WriteFile(work.Path() / "store.toml", R"([[device]]
name = "Dev1"
[[task]]
name = "wbinput_garden"
channels = ["Dev1_ai0"]
)");
    // The brace is never closed, which makes the configuration fail to parse.
    WriteFile(work.Path() / "asound.conf", "pcm.broken {\n type file\n");
    platform::SetEnvironmentVariable("ALSA_CONFIG_PATH", (work.Path() / "asound.conf").string());
    // The work folder's name goes into the server name, so that a JACK server running on the test
    // machine is not found by chance.
    platform::SetEnvironmentVariable("JACK_DEFAULT_SERVER",
                                     "warblex-none-" + work.Path().filename().string());
    platform::SetEnvironmentVariable("WARBLEX_DAQMX_STORE", (work.Path() / "store.toml").string());

    const struct {
        const char* what;
        std::string library;  // WARBLEX_DAQMX_LIBRARY; empty: not set
        std::string nidaqStatus;
        bool nidaqDevices;
    } rows[] = {
        {"the stand-in beside the control module", "",
         "NI-DAQmx runtime: " + (stage / "libnicaiu.so").string() + " (the stand-in runtime)",
         true},
        {"the library the variable names", copy.string(),
         "NI-DAQmx runtime: " + copy.string() + " (named by WARBLEX_DAQMX_LIBRARY)", true},
        {"a named library that is missing", (work.Path() / "none.so").string(),
         "no NI-DAQmx runtime: WARBLEX_DAQMX_LIBRARY names " + (work.Path() / "none.so").string() +
             " does not load",
         false},
    };
    // Each row replaces the library variable and leaves the other settings alone, so the ALSA and
    // JACK answers must stay the same whatever NI-DAQmx runtime is found.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        platform::SetEnvironmentVariable("WARBLEX_DAQMX_LIBRARY", row.library);
        const HostResult table = RunHost("devices", work.Path());
        ASSERT_EQ(table.exitCode, 0) << table.err;
        const std::string nidaq = ModuleBlock(table.out, "Nidaq IO Module");
        // The line breaks on both sides make the status a whole line, so extra text after it
        // fails.
        EXPECT_NE(nidaq.find("\n  " + row.nidaqStatus + "\n"), std::string::npos) << table.out;
        // This checks both ways: the device must appear when a runtime loads and must be absent
        // when none does.
        EXPECT_EQ(nidaq.find("\"Dev1_wbinput_garden\"") != std::string::npos, row.nidaqDevices)
            << nidaq;
        const std::string alsa = ModuleBlock(table.out, "ALSA IO Module");
        // The match stops at the colon, leaving the wording of the parse error open.
        EXPECT_NE(alsa.find("\n  no devices: the ALSA configuration " +
                            (work.Path() / "asound.conf").string() + " does not load: "),
                  std::string::npos)
            << table.out;
        EXPECT_NE(alsa.find("inputs: none"), std::string::npos) << alsa;
        const std::string jack = ModuleBlock(table.out, "JACK IO Module");
        EXPECT_NE(jack.find("\n  no devices: no JACK server \"warblex-none-"), std::string::npos)
            << table.out;

        const HostResult json = RunHost("devices --json", work.Path());
        ASSERT_EQ(json.exitCode, 0) << json.err;
        JsonValue listing;
        ASSERT_TRUE(ParseJson(json.out, listing)) << json.out;
        std::vector<std::string> names;
        for (const JsonValue& module : listing["modules"].items) {
            names.push_back(module["name"].text);
            // The JSON carries the same status text as the table, without its indentation.
            if (module["name"].text == "Nidaq IO Module") {
                EXPECT_EQ(module["status"].text, row.nidaqStatus);
            }
        }
        // Sorting makes the order of the listing irrelevant, while the exact comparison still
        // catches a missing, extra or repeated module.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"ALSA IO Module", "JACK IO Module",
                                                   "Nidaq IO Module"}));
    }
}

}  // namespace
}  // namespace hosttest
