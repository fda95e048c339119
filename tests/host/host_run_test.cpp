// The warblex program run as a child process on the fixture IO module: bad sessions stop before
// anything starts, a good session leaves its files where the session says, the notifications
// and the summary come out as JSON, a stop signal ends the run cleanly, and devices lists the
// modules in the JSON shape that other tools read.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_config.h"
#include "host_process.h"
#include "json_value.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

// A constant signal: every sample is a peak, so each file is cut at RecordingCutOff and kept.
constexpr const char* kGoodSession = R"toml(# two birds on the fixture module
[[bird]]
Name = "Robin"
PeakThreshold = 1
PeakComparator = 1
RecordingCutOff = 100
HighPassFilter = false
input = { module = "Fixture IO Module", device = "Mono In", channel = "ai0" }

[[bird]]
Name = "../Wren"
PeakThreshold = 1
PeakComparator = 1
RecordingCutOff = 100
HighPassFilter = 0
input = { module = "7D0F3A52-1C4B-4E8A-9F26-5B3E8C1D0A47", device = "RlgBAAAAAAAAAAAAAAAAAA==", channel = "right" }
)toml";

// gtest builds a fresh fixture object for each test, so no test sees the module folder, the
// session or the output of another. SetUp prepares the module and only names the session file; a
// test that needs a session writes it before it calls Run.
class HostRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fixture::GoodModuleConfig config;
        config.pattern = "constant";
        config.amplitude = 1000;
        modules.InstallGood(config);
        session = work.Path() / "session.toml";
    }

    // The module folder goes last on the command line, quoted for the shell. The host works in
    // work.Path(), which is why the tests can pass bare names such as session.toml and then look
    // for the output there.
    HostResult Run(const std::string& arguments) {
        return RunHost(arguments + " --modules " + Quote(modules.Base()), work.Path());
    }

    fixture::ModuleFolder modules;
    TempFolder work;
    fs::path session;
};

// Lists regular files at any depth, as full paths.
std::vector<fs::path> FilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    // The iterator throws on a folder that is missing. An empty list instead lets the caller's own
    // count check report that nothing was kept.
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The recording logs lie beside the recordings.
        if (entry.is_regular_file() && entry.path().filename() != "recordings.jsonl")
            files.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting gives the same list on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// Turns a file of one JSON object per line into values in file order. A final newline adds no
// value, but a blank line in between counts as a line that does not parse.
std::vector<JsonValue> JsonLines(const std::string& text) {
    std::vector<JsonValue> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        JsonValue value;
        // ASSERT cannot be used in a function that returns a value. A line that fails is therefore
        // reported and still pushed, so the result has one entry for each line.
        EXPECT_TRUE(ParseJson(line, value)) << line;
        values.push_back(value);
    }
    return values;
}

// One rejected session. `line` counts from 1 in the session text, and `key` is what must follow
// the location in the message; where it is empty, the location alone is checked.
struct BadRun {
    const char* what;
    std::string session;
    int line;
    const char* key;
};

// Each case is written over the same session file and run; the host must point at the offending
// line and leave no trace of a started run.
TEST_F(HostRunTest, BadSessionsExitTwoWithOneLineAndStartNothing) {
    const std::string head = "[[bird]]\nName = \"Robin\"\n";
    // A regular file standing where a folder is needed makes creating a-file/scratch fail whatever
    // the permissions of the user are.
    WriteFile(work.Path() / "a-file", "not a folder");
    // Inputs as sub-tables, so that each key has a line of its own.
    const std::string input = head + "[bird.input]\nmodule = \"Fixture IO Module\"\n";
    const BadRun cases[] = {
        {"not TOML", "[[bird]]\nName = \"Robin\n", 2, ""},
        {"unknown module",
         head + "[bird.input]\nmodule = \"No Such Module\"\ndevice = \"Mono In\"\n", 4,
         "input.module"},
        {"unknown device", input + "device = \"Mono Out\"\n", 5, "input.device"},
        {"channel beyond the device", input + "device = \"Mono In\"\nchannel = 1\n", 6,
         "input.channel"},
        {"unknown channel name", input + "device = \"Stereo In\"\nchannel = \"centre\"\n", 6,
         "input.channel"},
        {"unknown format", input + "device = \"Mono In\"\nformat = 3\n", 6, "input.format"},
        {"format name unknown", input + "device = \"Mono In\"\nformat = \"8 bit\"\n", 6,
         "input.format"},
        {"unknown output device",
         input + "device = \"Mono In\"\n[bird.output]\nmodule = \"Fixture IO Module\"\n"
                 "device = \"Speaker\"\n",
         8, "output.device"},
        {"output device named as an input",
         input + "device = \"Mono In\"\n[bird.output]\nmodule = \"Fixture IO Module\"\n"
                 "device = \"Mono In\"\n",
         8, "output.device"},
        {"active hours past midnight",
         "ActiveHours = [[\"05:00\", \"24:00\"]]\n" + input + "device = \"Mono In\"\n", 1,
         "ActiveHours"},
        {"active hours at sunrise without a place",
         "ActiveHours = [[\"sunrise\", \"09:00\"]]\n" + input + "device = \"Mono In\"\n", 1,
         "ActiveHours"},
        {"folder that cannot be created",
         "TempFolder = \"a-file/scratch\"\n" + input + "device = \"Mono In\"\n", 2, "TempPath"},
    };
    for (const BadRun& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(session, c.session);
        // The time limit makes the run end by itself if a session is accepted against expectation,
        // so the test fails instead of hanging.
        const HostResult result = Run("run session.toml --seconds 5 --summary summary.json");
        EXPECT_EQ(result.exitCode, 2);
        const std::vector<std::string> lines = result.ErrLines();
        // Must be fatal, as lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << result.err;
        const std::string where = "session.toml:" + std::to_string(c.line) + ": ";
        // Location and key are searched as one string, so the key has to come directly after
        // "session.toml:4: " and not just somewhere in the line.
        EXPECT_NE(lines[0].find(where + c.key), std::string::npos) << lines[0];
        EXPECT_EQ(result.out.find("Beginning initialization sequence"), std::string::npos);
        EXPECT_FALSE(fs::exists(work.Path() / "temp"));
    }
    // The folder that could not be made is named in full.
    EXPECT_NE(Run("run session.toml").err.find((work.Path() / "a-file/scratch/Robin").string()),
              std::string::npos);
}

// Compares three accounts of one run: the files on disk, the summary and the event log.
TEST_F(HostRunTest, ARunKeepsFilesInTheSessionFoldersAndReportsThem) {
    // The birds reach the module in two ways: Robin by module and device name, ../Wren by module
    // id, device id and a channel name. The high-pass stage is off for both, written once as false
    // and once as 0, because a first difference turns a constant signal into zeros and no sample
    // would be a peak.
    WriteFile(session, kGoodSession);
    const HostResult result =
        Run("run session.toml --seconds 1 --events events.jsonl --summary summary.json");
    ASSERT_EQ(result.exitCode, 0) << result.err;

    // Every file lies in the folders the session names; the name that tries to leave its
    // folder gets a folder of its own inside.
    for (const fs::path& file : FilesUnder(work.Path())) {
        const std::string relative = fs::relative(file, work.Path()).string();
        // rfind with position 0 matches only at the start, so this is a prefix test; "old/temp/x"
        // would not pass.
        const bool ours = relative.rfind("completed/", 0) == 0 || relative.rfind("temp/", 0) == 0 ||
                          relative == "session.toml" || relative == "events.jsonl" ||
                          relative == "summary.json" || relative.rfind("host.", 0) == 0;
        EXPECT_TRUE(ours) << relative;
    }
    // From inside completed or temp, "../Wren" would lead here.
    EXPECT_FALSE(fs::exists(work.Path() / "Wren"));

    JsonValue summary;
    ASSERT_TRUE(ParseJson(ReadFile(work.Path() / "summary.json"), summary));
    const JsonValue& birds = summary["birds"];
    // Fatal, because indexing past the end of a JsonValue throws.
    ASSERT_EQ(birds.items.size(), 2u);
    // Pairs the name in the session, which the summary repeats unchanged, with the folder on disk,
    // where the slash has become an underscore.
    const std::pair<const char*, const char*> names[] = {{"Robin", "Robin"},
                                                         {"../Wren", ".._Wren"}};
    for (size_t i = 0; i < 2; ++i) {
        const JsonValue& bird = birds[i];
        EXPECT_EQ(bird["name"].text, names[i].first);
        const std::vector<fs::path> kept = FilesUnder(work.Path() / "completed" / names[i].second);
        // Without a kept file the loop below would check nothing and the sums would agree at zero.
        ASSERT_GT(kept.size(), 0u) << names[i].second;
        EXPECT_EQ(bird["files_kept"].number, static_cast<double>(kept.size()));
        EXPECT_TRUE(bird.Has("files_discarded"));
        // The kept audio, read back independently, is what the summary calls recorded.
        double seconds = 0;
        for (const fs::path& file : kept) {
            SF_INFO info{};
            // Opening is enough: libsndfile fills in `info` from the header, so no samples are
            // read.
            SNDFILE* wav = sf_open(file.c_str(), SFM_READ, &info);
            ASSERT_NE(wav, nullptr) << file;
            sf_close(wav);
            EXPECT_EQ(info.samplerate, 44100);
            EXPECT_EQ(info.channels, 1);
            EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            seconds += static_cast<double>(info.frames) / 44100.0;
        }
        // The tolerance is half a millisecond for each kept file and one more, so ten files may
        // differ from the summary by 0.0055 s.
        EXPECT_NEAR(bird["seconds_recorded"].number, seconds, 0.0005 * (kept.size() + 1));
        EXPECT_GE(bird["seconds_processed"].number, bird["seconds_recorded"].number);
    }

    // Events: one object per line; the engine starts first and stops last; every recording
    // that was kept was announced.
    const std::vector<JsonValue> events = JsonLines(ReadFile(work.Path() / "events.jsonl"));
    // Two events at least, so that the first and the last are different ones.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front()["source"].text, "engine");
    EXPECT_EQ(events.front()["code"].number, 3);
    EXPECT_EQ(events.front()["text"].text, "The engine has been successfully started.");
    EXPECT_EQ(events.back()["source"].text, "engine");
    EXPECT_EQ(events.back()["code"].number, 4);
    int robinStarts = 0;
    // Times may repeat but never go back, and starting from 0 also rules out a negative first
    // time.
    double lastT = 0;
    for (const JsonValue& event : events) {
        EXPECT_GE(event["t"].number, lastT);
        lastT = event["t"].number;
        // The member "bird" is tied to the source: bird events carry it and others must not.
        if (event["source"].text == "bird") {
            EXPECT_TRUE(event.Has("bird"));
            // For a bird, code 2 announces the start of a recording. Engine events number their
            // codes separately, hence the test on the source first.
            if (event["bird"].text == "Robin" && event["code"].number == 2) {
                ++robinStarts;
                EXPECT_EQ(event["text"].text,
                          "Peak Threshold has been met, recording of raw data has commenced.");
            }
        } else {
            EXPECT_FALSE(event.Has("bird"));
        }
    }
    // At least, not equal: a recording that was announced can still end up discarded.
    EXPECT_GE(robinStarts, static_cast<int>(birds[0]["files_kept"].number));
    // The console has the same summary as a table.
    EXPECT_NE(result.out.find("Summary"), std::string::npos);
    // The table shows the name as the session gives it, not the folder name.
    EXPECT_NE(result.out.find("../Wren"), std::string::npos);
}

// Follows a failure from the bird to the engine: the only bird is de-activated, so no active bird
// is left and initialization stops.
TEST_F(HostRunTest, AnEngineThatDoesNotStartExitsOneWithTheCodes) {
    // The session reader accepts this TempPath and the engine then refuses it, which is why the
    // exit code is 1 and not the 2 of a bad session.
    WriteFile(session,
              "[[bird]]\nName = \"Robin\"\nTempPath = \"\"\n"
              "input = { module = \"Fixture IO Module\", device = \"Mono In\" }\n");
    const HostResult result = Run("run session.toml --seconds 5");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("engine code 6: A Bird does not have a valid temp file path and "
                              "will be de-activated."),
              std::string::npos)
        << result.err;
    // The bird's own notification must be printed with its name, beside the engine's codes, so
    // that a user can tell which bird failed.
    EXPECT_NE(result.err.find("bird \"Robin\" code 4"), std::string::npos);
    EXPECT_NE(result.err.find("engine code 0: (stopping initialization) There are not any "
                              "active or valid birds."),
              std::string::npos);
    EXPECT_NE(result.err.find("engine code 5"), std::string::npos);
}

// The signal has to arrive while the host is running, so the shell starts it in the background and
// keeps its process id.
TEST_F(HostRunTest, ATerminationSignalStopsTheEngineAndExitsZero) {
    WriteFile(session, kGoodSession);
    // Runs without a time limit, waits (in the shell) until the engine has said it started,
    // then asks it to terminate.
    const fs::path rc = work.Path() / "signal.rc";
    // The loop looks for the start event up to 600 times, 0.05 s apart, so for about 30 s, and
    // then sends the signal in either case. It depends on the event file being written during the
    // run and on the exact spacing of "code": 3.
    const std::string command =
        "cd " + Quote(work.Path()) + " && { " + Quote(WARBLEX_PROGRAM) +
        " run session.toml --events events.jsonl --summary summary.json --modules " +
        Quote(modules.Base()) +
        " >run.out 2>run.err & pid=$!; n=0; until grep -q '\"code\": 3' "
        "events.jsonl 2>/dev/null || [ $n -ge 600 ]; do sleep 0.05; n=$((n+1)); done; "
        "kill -TERM $pid; wait $pid; echo $? >" +
        Quote(rc) + "; }";
    // This is the status of the shell, whose last command is an echo. The exit code of the host
    // itself travels through signal.rc.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // A process ended by an unhandled SIGTERM would give 128 + 15 = 143 here.
    EXPECT_EQ(std::atoi(ReadFile(rc).c_str()), 0) << ReadFile(work.Path() / "run.err");
    const std::vector<JsonValue> events = JsonLines(ReadFile(work.Path() / "events.jsonl"));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["code"].number, 4);  // the engine was stopped, not killed
    JsonValue summary;
    // The summary is written at the end of a run, so a complete one shows that the normal way out
    // was taken.
    EXPECT_TRUE(ParseJson(ReadFile(work.Path() / "summary.json"), summary));
    EXPECT_NE(ReadFile(work.Path() / "run.out").find("signal 15"), std::string::npos);
}

// Other tools depend on these member names and values, so a change that breaks this test breaks
// them too.
TEST_F(HostRunTest, DevicesJsonHasTheAgreedShape) {
    const HostResult result = Run("devices --json");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    JsonValue root;
    ASSERT_TRUE(ParseJson(result.out, root)) << result.out;
    ASSERT_EQ(root["modules"].items.size(), 1u);
    const JsonValue& module = root["modules"][0];
    EXPECT_EQ(module["name"].text, "Fixture IO Module");
    EXPECT_EQ(module["version"].text, "2.5");
    EXPECT_EQ(module["moduleId"].text, fixture::kGoodModuleId);
    // The counts come before the table below, which indexes into both lists.
    ASSERT_EQ(module["inputs"].items.size(), 2u);
    ASSERT_EQ(module["outputs"].items.size(), 1u);

    // `device` refers into `root`, so `root` must not be changed or parsed again while the table
    // is in use.
    struct Expected {
        const JsonValue& device;
        const char* name;
        const char* deviceId;  // base64 of "FX", kind, index, 12 zero bytes
        int kind;
        const char* format;
        std::vector<std::string> channels;
    };
    const Expected expected[] = {
        {module["inputs"][0],
         "Stereo In",
         "RlgBAAAAAAAAAAAAAAAAAA==",
         1,
         "44100hz stereo pcm",
         {"left", "right"}},
        {module["inputs"][1], "Mono In", "RlgCAAAAAAAAAAAAAAAAAA==", 2, "44100hz pcm", {"ai0"}},
        {module["outputs"][0], "Player", "RlgEAAAAAAAAAAAAAAAAAA==", 4, "wav file", {"ao0"}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.device["name"].text, e.name);
        EXPECT_EQ(e.device["deviceId"].text, e.deviceId);
        ASSERT_EQ(e.device["formats"].items.size(), 1u);
        const JsonValue& format = e.device["formats"][0];
        EXPECT_EQ(format["index"].number, 0);
        EXPECT_EQ(format["kind"].number, e.kind);
        // Only the type is fixed, and below that the text is not empty; its wording may change
        // freely.
        EXPECT_EQ(format["kindText"].kind, JsonValue::Kind::String);
        EXPECT_FALSE(format["kindText"].text.empty());
        EXPECT_EQ(format["name"].text, e.format);
        // Gathered into a vector so that one comparison covers the number, the names and the order
        // of the channels.
        std::vector<std::string> channels;
        for (const JsonValue& channel : format["channels"].items)
            channels.push_back(channel.text);
        EXPECT_EQ(channels, e.channels);
    }

    // The table names the same devices.
    const HostResult table = Run("devices");
    EXPECT_EQ(table.exitCode, 0);
    // The two spaces between name and id are part of the expected layout.
    EXPECT_NE(table.out.find("\"Stereo In\"  deviceId RlgBAAAAAAAAAAAAAAAAAA=="), std::string::npos)
        << table.out;
}

// Calls RunHost directly, as Run would add a --modules option after --help.
TEST_F(HostRunTest, EveryCommandHasHelp) {
    for (const char* command : {"--help", "devices --help", "run --help", "demo --help"}) {
        SCOPED_TRACE(command);
        const HostResult result = RunHost(command, work.Path());
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.out.find("Usage"), std::string::npos) << result.out;
    }
    // The same exit code as for a bad session: both are errors in what the user supplied.
    EXPECT_EQ(RunHost("run", work.Path()).exitCode, 2);  // the session is required
}

}  // namespace
}  // namespace hosttest
