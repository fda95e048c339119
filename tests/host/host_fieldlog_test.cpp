// What a field recorder leaves to be read afterwards: the recording log agrees with the files on
// disk after a run, after a kill and its recovery, and after the disk filled; the disk guard
// holds recordings back while space is short; lost audio is counted and told.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_config.h"
#include "host_process.h"
#include "json_value.h"
#include "platform/free_space.h"
#include "tests/fixtures/small_disk.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

std::vector<JsonValue> LogLines(const fs::path& folder) {
    std::vector<JsonValue> lines;
    std::ifstream in(folder / "recordings.jsonl");
    for (std::string line; std::getline(in, line);) {
        JsonValue value;
        EXPECT_TRUE(ParseJson(line, value)) << "a broken line: " << line;
        lines.push_back(value);
    }
    return lines;
}

// Milliseconds of audio in a WAV file by its header, or -1 when it is no finished recording.
int64_t DurationMs(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[44] = {};
    if (!in.read(reinterpret_cast<char*>(header), 44) || std::string(header, header + 4) != "RIFF")
        return -1;
    const uint32_t dataBytes = header[40] | (header[41] << 8) | (header[42] << 16) |
                               (static_cast<uint32_t>(header[43]) << 24);
    return static_cast<int64_t>(dataBytes) * 1000 / 88200;
}

struct LogTally {
    int kept = 0;
    int discarded = 0;
    std::map<std::string, int> ends;  // lines by their "end"
    int Ends(const std::string& end) const {
        const auto found = ends.find(end);
        return found == ends.end() ? 0 : found->second;
    }
};

// The log of `folder` agrees with its recordings: each kept line names a file there holding
// exactly its duration, each discarded line names none, and each recording has one kept line.
LogTally ExpectLogAgrees(const fs::path& folder) {
    SCOPED_TRACE(folder.string());
    LogTally tally;
    std::map<std::string, int> keptLines;
    for (const JsonValue& line : LogLines(folder)) {
        const std::string file = line["file"].text;
        ++tally.ends[line["end"].text];
        if (line["kept"].boolean) {
            ++tally.kept;
            ++keptLines[file];
            EXPECT_EQ(DurationMs(folder / file), static_cast<int64_t>(line["duration_ms"].number))
                << file;
        } else {
            ++tally.discarded;
            EXPECT_FALSE(fs::exists(folder / file)) << file;
        }
    }
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            // A file created the instant a run was killed holds no header yet: no recording.
            if (entry.path().extension() != ".wav" || fs::file_size(entry.path()) < 44)
                continue;
            EXPECT_EQ(keptLines[entry.path().filename().string()], 1) << entry.path();
        }
    }
    for (const auto& [file, count] : keptLines)
        EXPECT_EQ(count, 1) << file;
    return tally;
}

const JsonValue& BirdIn(const JsonValue& summary, const std::string& name) {
    for (const JsonValue& bird : summary["birds"].items) {
        if (bird["name"].text == name)
            return bird;
    }
    ADD_FAILURE() << "no bird " << name;
    static JsonValue none;
    for (const char* key :
         {"files_kept", "files_discarded", "log_lines", "log_write_failures", "write_failures",
          "seconds_held_back", "reads_failed", "overruns", "blocks_lost"})
        none.members[key] = JsonValue{};
    return none;
}

// A constant signal: every sample is a peak. Blocks of 50 ms every 5 ms: ten times real time.
class FieldLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fixture::GoodModuleConfig config;
        config.pattern = "constant";
        config.amplitude = 1000;
        config.blockFrames = 2205;
        config.blockIntervalMs = 5;
        modules.InstallGood(config);
    }
    // The command that runs warblex in the work folder, its output in out.txt and err.txt.
    std::string Warblex(const std::string& arguments) const {
        return Quote(WARBLEX_PROGRAM) + " " + arguments + " --modules " + Quote(modules.Base()) +
               " >out.txt 2>err.txt";
    }
    JsonValue Summary() const {
        JsonValue summary;
        EXPECT_TRUE(ParseJson(ReadFile(work.Path() / "summary.json"), summary))
            << ReadFile(work.Path() / "out.txt") << ReadFile(work.Path() / "err.txt");
        return summary;
    }

    fixture::ModuleFolder modules;
    TempFolder work;
};

constexpr const char* kRobin = R"toml(
[[bird]]
Name = "Robin"
PeakThreshold = 1
PeakComparator = 1
RecordingCutOff = 200
HighPassFilter = false
input = { module = "Fixture IO Module", device = "Mono In", channel = "ai0" }
)toml";

TEST_F(FieldLogTest, TheLogAgreesWithTheFilesAfterARun) {
    WriteFile(work.Path() / "session.toml", std::string(kRobin) + R"toml(
[[bird]]
Name = "Wren"
PeakThreshold = 1
PeakComparator = 50000
RecordingCutOff = 100
HighPassFilter = false
input = { module = "Fixture IO Module", device = "Stereo In", channel = "right" }

[[bird]]
Name = "Dee"
Mode = ["Active", "DirectRecording"]
DirectRecord = [[0.1, 0.4]]
input = { module = "Fixture IO Module", device = "Stereo In", channel = "left" }
)toml");
    const std::string command = "cd " + Quote(work.Path()) + " && " +
                                Warblex("run session.toml --seconds 1.5 --summary summary.json");
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(work.Path() / "err.txt");
    const JsonValue summary = Summary();
    struct Expected {
        const char* bird;
        bool keeps;
        const char* end;  // the end of most of its recordings
    };
    for (const Expected& e :
         {Expected{"Robin", true, "cut-off"}, Expected{"Wren", false, "cut-off"},
          Expected{"Dee", true, "direct stop"}}) {
        SCOPED_TRACE(e.bird);
        const JsonValue& bird = BirdIn(summary, e.bird);
        const LogTally tally = ExpectLogAgrees(work.Path() / "completed" / e.bird);
        EXPECT_GT(e.keeps ? tally.kept : tally.discarded, 0);
        EXPECT_EQ(tally.kept, bird["files_kept"].number);
        EXPECT_EQ(tally.discarded, bird["files_discarded"].number);
        EXPECT_GT(tally.Ends(e.end), 0);
        EXPECT_EQ(bird["log_lines"].number, tally.kept + tally.discarded);
        EXPECT_EQ(bird["log_write_failures"].number, 0);
        EXPECT_TRUE(LogLines(work.Path() / "temp" / e.bird).empty());
    }
    // Peaks decide only the peak birds' recordings.
    for (const JsonValue& line : LogLines(work.Path() / "completed" / "Dee"))
        EXPECT_EQ(line["peak_count"].kind, JsonValue::Kind::Null);
    for (const JsonValue& line : LogLines(work.Path() / "completed" / "Robin"))
        EXPECT_GT(line["peak_count"].number, 0);
}

TEST_F(FieldLogTest, TheLogAgreesWithTheFilesAfterAKillAndARecovery) {
    WriteFile(work.Path() / "session.toml", std::string(kRobin) + R"toml(
[[bird]]
Name = "Dee"
Mode = ["Active", "DirectRecording"]
DirectRecord = [[0, 600]]
input = { module = "Fixture IO Module", device = "Stereo In", channel = "left" }
)toml");
    // Killed once Robin has kept a few recordings, while Dee's is still open.
    const std::string command =
        "cd " + Quote(work.Path()) + " && { " + Warblex("run session.toml") +
        " & pid=$!; n=0; until [ \"$(cat completed/Robin/recordings.jsonl 2>/dev/null | wc -l)\" "
        "-ge 3 ] || [ $n -ge 400 ]; do sleep 0.05; n=$((n+1)); done; kill -KILL $pid; "
        "wait $pid 2>/dev/null; }";
    std::system(command.c_str());
    ASSERT_GE(LogLines(work.Path() / "completed" / "Robin").size(), 3u)
        << ReadFile(work.Path() / "out.txt");
    ASSERT_FALSE(fs::is_empty(work.Path() / "temp" / "Dee"));

    const HostResult recovered = RunHost("recover .", work.Path());
    EXPECT_EQ(recovered.exitCode, 0) << recovered.out << recovered.err;
    for (const char* bird : {"Robin", "Dee"}) {
        SCOPED_TRACE(bird);
        ExpectLogAgrees(work.Path() / "completed" / bird);
        ExpectLogAgrees(work.Path() / "temp" / bird);
    }
    // Dee's recording was open: the recovery finished it and logged it where it lies.
    const LogTally dee = ExpectLogAgrees(work.Path() / "temp" / "Dee");
    EXPECT_EQ(dee.kept, 1);
    EXPECT_EQ(dee.Ends("interrupted"), 1);
    for (const JsonValue& line : LogLines(work.Path() / "temp" / "Dee")) {
        EXPECT_EQ(line["bird"].text, "Dee");
        EXPECT_EQ(line["start"].text.size(), std::string("2026-12-07T12:00:01.250+00:00").size());
        EXPECT_GT(line["duration_ms"].number, 0);
    }
    // A second recovery finds everything logged.
    const HostResult again = RunHost("recover .", work.Path());
    EXPECT_NE(again.out.find(", 0 lines added to recordings.jsonl"), std::string::npos)
        << again.out;
}

TEST_F(FieldLogTest, TheLogAgreesWithTheFilesAfterTheDiskFilled) {
    fixture::SmallDisk disk(work.Path() / "disk", 512 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    WriteFile(work.Path() / "session.toml",
              "TempFolder = \"disk/temp\"\nCompletedFolder = \"disk/completed\"\n"
              "MinFreeMegabytes = 0\n" +
                  std::string(kRobin));
    const std::string command = "cd " + Quote(work.Path()) + " && " +
                                Warblex("run session.toml --seconds 2 --summary summary.json");
    std::system(command.c_str());
    const JsonValue summary = Summary();
    const JsonValue& robin = BirdIn(summary, "Robin");
    // The disk did fill...
    EXPECT_GT(robin["write_failures"].number, 0) << ReadFile(work.Path() / "out.txt");
    // ...and still every recording has its line, whole.
    const LogTally tally = ExpectLogAgrees(work.Path() / "disk" / "completed" / "Robin");
    ExpectLogAgrees(work.Path() / "disk" / "temp" / "Robin");
    EXPECT_GT(tally.kept, 0);
    EXPECT_EQ(tally.kept, robin["files_kept"].number);
    EXPECT_EQ(robin["log_write_failures"].number, 0);
}

TEST_F(FieldLogTest, TheDiskGuardHoldsNewRecordingsWhileSpaceIsShortAndLetsThemGoOnAfter) {
    fixture::SmallDisk disk(work.Path() / "disk", 3 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    // Leave 1.3 MiB: a few recordings' worth above the 1 MiB minimum.
    const uint64_t leave = 1024 * 1024 + 300 * 1024;
    const uint64_t free = platform::FreeBytes(disk.Folder().string()).value_or(0);
    ASSERT_GT(free, leave);
    {
        std::ofstream filler(disk.Folder() / "filler", std::ios::binary);
        const std::string bytes(free - leave, 'x');
        filler.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    WriteFile(work.Path() / "session.toml",
              "TempFolder = \"disk/temp\"\nCompletedFolder = \"disk/completed\"\n"
              "MinFreeMegabytes = 1\n" +
                  std::string(kRobin));
    // Once the guard has held Robin for a second, the filler goes and room comes back.
    const std::string log = "disk/completed/Robin/recordings.jsonl";
    const std::string command =
        "cd " + Quote(work.Path()) + " && { " +
        Warblex("run session.toml --seconds 3.5 --summary summary.json --events events.jsonl") +
        " & pid=$!; n=0; until grep -q 'WARNING: ' out.txt || [ $n -ge 100 ]; do sleep 0.05; "
        "n=$((n+1)); done; wc -l < " +
        log + " > at-warning; sleep 1; wc -l < " + log + " > held; rm disk/filler; wait $pid; }";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(work.Path() / "err.txt");
    const std::string out = ReadFile(work.Path() / "out.txt");
    const size_t warned = out.find("Robin: WARNING: ");
    ASSERT_NE(warned, std::string::npos) << out;
    EXPECT_NE(out.find("less than MinFreeMegabytes (1)", warned), std::string::npos) << out;
    EXPECT_NE(out.find("Robin: there is room on the disk again", warned), std::string::npos) << out;
    // While held, only the recording open at the warning could end.
    const int atWarning = std::stoi(ReadFile(work.Path() / "at-warning"));
    const int whileHeld = std::stoi(ReadFile(work.Path() / "held"));
    EXPECT_LE(whileHeld, atWarning + 1);
    const JsonValue summary = Summary();
    const JsonValue& robin = BirdIn(summary, "Robin");
    EXPECT_EQ(robin["write_failures"].number, 0);
    EXPECT_GE(robin["seconds_held_back"].number, 1.0);
    EXPECT_LT(robin["seconds_held_back"].number, 3.5);
    const LogTally tally = ExpectLogAgrees(work.Path() / "disk" / "completed" / "Robin");
    EXPECT_GT(tally.kept, whileHeld);  // recordings went on after the room came back
    const std::string events = ReadFile(work.Path() / "events.jsonl");
    EXPECT_NE(events.find("\"source\": \"host\", \"bird\": \"Robin\", \"kind\": \"disk low\""),
              std::string::npos)
        << events;
    EXPECT_NE(events.find("\"kind\": \"disk ok\""), std::string::npos) << events;
}

TEST(HostDropouts, ADeviceThatFailsReadsIsToldOnceAndCountedInTheSummary) {
    if (!fs::exists(NIDAQ_MODULE_PATH))
        GTEST_SKIP() << "the wb_Nidaq module is not built";
    TempFolder work;
    WriteFile(work.Path() / "store.toml", R"toml([[device]]
name = "Dev1"
simulated = true

[[task]]
name = "wbinput_flaky"
direction = "input"
clock = "realtime"
speed = 10
channels = ["Dev1_ai0"]
faults = { read_fails_every = 4 }
  [[task.source]]
  kind = "tone"
)toml");
    WriteFile(work.Path() / "session.toml", R"toml(TaskStore = "store.toml"
[[bird]]
Name = "Robin"
input = { module = "Nidaq IO Module", device = "Dev1_wbinput_flaky (simulated)" }
)toml");
    const HostResult result = RunHost(
        "run session.toml --seconds 2 --summary summary.json --events events.jsonl", work.Path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Within ten seconds the device is told of its losses once.
    const std::string warning = "Robin: WARNING: Dev1_wbinput_flaky (simulated) is losing audio: ";
    const size_t told = result.out.find(warning);
    EXPECT_NE(told, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(warning, told + 1), std::string::npos) << result.out;
    const std::string events = ReadFile(work.Path() / "events.jsonl");
    EXPECT_NE(events.find("\"kind\": \"audio lost\""), std::string::npos) << events;
    JsonValue summary;
    ASSERT_TRUE(ParseJson(ReadFile(work.Path() / "summary.json"), summary));
    const JsonValue& robin = BirdIn(summary, "Robin");
    const double failed = robin["reads_failed"].number;
    EXPECT_GT(failed, 0);
    EXPECT_EQ(robin["overruns"].number, 0);
    EXPECT_EQ(robin["blocks_lost"].number, 0);
    ASSERT_EQ(summary["devices"].items.size(), 1u);
    const JsonValue& device = summary["devices"][0];
    EXPECT_EQ(device["name"].text, "Dev1_wbinput_flaky (simulated)");
    EXPECT_EQ(device["birds"][0].text, "Robin");
    EXPECT_EQ(device["reads_failed"].number, failed);
    // One read in four fails, and each failed read is one block not received.
    EXPECT_NEAR(failed, device["blocks_received"].number / 3, 2);
    // The stop tells the same count in the bird's status lines.
    std::ostringstream told_at_stop;
    told_at_stop << "Robin: audio lost: " << static_cast<uint64_t>(failed) << " failed read(s), ";
    EXPECT_NE(result.out.find(told_at_stop.str()), std::string::npos) << result.out;
}

}  // namespace
}  // namespace hosttest
