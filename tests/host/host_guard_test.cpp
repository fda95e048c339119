// The warblex program guards what it was given: a session that could not run as written is
// refused before anything is created (and nothing it reads is overwritten), and a run whose
// console goes away or whose outputs cannot be written still records, and says what failed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture_config.h"
#include "host_process.h"
#include "json_value.h"
#include "nidaq_session.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

// These are keys without a table header, so the text only makes sense after a [[bird]] line;
// kOutput is joined on in the same way.
constexpr const char* kInput =
    "input = { module = \"Fixture IO Module\", device = \"Mono In\" }\n"
    "PeakThreshold = 1\nPeakComparator = 1\nRecordingCutOff = 100\nHighPassFilter = false\n";
constexpr const char* kOutput =
    "output = { module = \"Fixture IO Module\", device = \"Player\" }\n";

// extra lands after the input keys, still inside this bird's table. A key of the whole session,
// such as TaskStore, must therefore stand before the first Bird text, since TOML gives a key that
// follows [[bird]] to that bird.
std::string Bird(const std::string& name, const std::string& extra = "") {
    return "[[bird]]\nName = \"" + name + "\"\n" + kInput + extra;
}

// A WAV file of 8-bit mono at 100 Hz that plays for `seconds`: long sounds in few bytes.
std::string SmallWav(uint32_t seconds) {
    // Lowest byte first, as WAV wants it: 100 becomes 64 00 00 00 in hex. The braces make a string
    // of exactly four characters, so the zero bytes are kept.
    auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    // One byte a sample, 100 samples a second: 11 minutes are 660 s and 66,000 bytes. The RIFF
    // size leaves out its own first 8 bytes, so the rest of the 44-byte header adds 36.
    const uint32_t data = seconds * 100;
    std::string wav = "RIFF" + le32(36 + data) + "WAVEfmt " + le32(16);
    // The length 4 is needed because the literals hold zero bytes, at which a plain conversion
    // would stop. They say PCM with one channel, then one byte a frame and 8 bits a sample.
    wav += std::string("\x01\x00\x01\x00", 4) + le32(100) + le32(100) +
           std::string("\x01\x00\x08\x00", 4);
    // 8-bit WAV samples are unsigned, so 0x80 is the middle value, silence. The byte count is a
    // multiple of 100 and so even, and the chunk needs no padding byte.
    return wav + "data" + le32(data) + std::string(data, '\x80');
}

class HostGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fixture::GoodModuleConfig config;
        config.pattern = "constant";
        modules.InstallGood(config);
    }

    // The arguments reach the shell as they are, so a caller quotes what needs it. Relative names
    // in them are found in the work folder, where the program is started.
    HostResult Run(const std::string& arguments) {
        return RunHost(arguments + " --modules " + Quote(modules.Base()), work.Path());
    }

    fixture::ModuleFolder modules;
    TempFolder work;
};

// what only labels a failure, while message has to appear somewhere in the error output. The
// session and arguments are strings because several cases build them at run time.
struct Refused {
    const char* what;
    std::string session;
    std::string arguments;  // after "run session.toml"
    const char* message;    // a part of the one line printed
};

TEST_F(HostGuardTest, ASessionThatCannotRunIsRefusedBeforeAnythingIsCreated) {
    WriteFile(work.Path() / "a-file", "not a folder");
    WriteFile(work.Path() / "long.wav", SmallWav(11 * 60));
    WriteFile(work.Path() / "short.wav", SmallWav(2));
    // Nothing ever writes to this pipe, so a program that simply opened it for reading would hang
    // there instead of failing.
    ASSERT_EQ(std::system(("mkfifo " + Quote(work.Path() / "fifo")).c_str()), 0);
    const std::string store = "TaskStore = \"store.toml\"\n";
    WriteFile(work.Path() / "store.toml", "");
    const Refused cases[] = {
        {"names that give one folder", Bird("a/b") + Bird("a_b"), "",
         "\"a/b\" (line 2) and \"a_b\""},
        {"masters in a ring", Bird("A", "Master = \"B\"\n") + Bird("B", "Master = \"A\"\n"), "",
         "ring"},
        {"a name of 10,000 characters", Bird(std::string(10000, 'n')), "", "Name"},
        {"a name too long for a file name", Bird(std::string(250, 'n')), "", "Name"},
        {"a temporary folder that is a device", "TempFolder = \"/dev/null\"\n" + Bird("Robin"), "",
         "/dev/null is not a folder"},
        {"a completed folder that is a file", Bird("Robin", "CompletedPath = \"a-file\"\n"), "",
         "a-file is not a folder"},
        {"a stimulus of 11 minutes",
         Bird("Robin", std::string(kOutput) + "OutputFilePath = \"long.wav\"\n"), "",
         "11 min 00 s"},
        {"a stimulus that is a pipe",
         Bird("Robin", std::string(kOutput) + "OutputFilePath = \"fifo\"\n"), "",
         "not a regular file"},
        {"a task store that is a pipe", "TaskStore = \"fifo\"\n" + Bird("Robin"), "",
         "not a regular file"},
        {"a summary naming the session", Bird("Robin"), "--summary session.toml", "the run reads"},
        {"a summary naming the task store", store + Bird("Robin"), "--summary store.toml",
         "the run reads"},
        {"events naming the stimulus",
         Bird("Robin", std::string(kOutput) + "OutputFilePath = \"short.wav\"\n"),
         "--events short.wav", "the run reads"},
        {"events and summary in one file", Bird("Robin"), "--events out.json --summary out.json",
         "events file"},
        {"seconds that are not a number", Bird("Robin"), "--seconds nan", "nan"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        // The session is written anew for each case, while the other files are shared by them all.
        // Their contents are read just before the run, so that a change is charged to the case
        // that made it.
        WriteFile(work.Path() / "session.toml", c.session);
        const std::string storeBefore = ReadFile(work.Path() / "store.toml");
        const std::string shortBefore = ReadFile(work.Path() / "short.wav");
        // The case's own arguments come last, so the one with "--seconds nan" gives that option
        // twice, and the second value must be noticed too.
        const HostResult result = Run("run session.toml --seconds 1 " + c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(ReadFile(work.Path() / "session.toml"), c.session);
        EXPECT_EQ(ReadFile(work.Path() / "store.toml"), storeBefore);
        EXPECT_EQ(ReadFile(work.Path() / "short.wav"), shortBefore);
        // Nothing is cleared between cases: a folder left by one would make the later ones fail as
        // well, so the first failure in the list is the one to look at.
        for (const char* created : {"temp", "completed", "out.json"})
            EXPECT_FALSE(fs::exists(work.Path() / created)) << created;
    }
}

TEST_F(HostGuardTest, ASessionFileThatIsNotARegularFileIsRefused) {
    ASSERT_EQ(std::system(("mkfifo " + Quote(work.Path() / "fifo")).c_str()), 0);
    // The two devices never come to an end, so reading them whole would not finish; the pipe would
    // block on opening, and "." is a folder.
    for (const std::string session : {"fifo", "/dev/zero", "/dev/urandom", "."}) {
        SCOPED_TRACE(session);
        const HostResult result = Run("run " + session + " --seconds 1");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("cannot read the session file"), std::string::npos) << result.err;
    }
}

TEST_F(HostGuardTest, AClosedConsoleEndsThePrintingNotTheRecording) {
    WriteFile(work.Path() / "session.toml", Bird("Robin"));
    // Only the first byte of the output is read; then the pipe is closed.
    const std::string command = "cd " + Quote(work.Path()) + " && { " + Quote(WARBLEX_PROGRAM) +
                                " run session.toml --seconds 1 --summary summary.json --modules " +
                                Quote(modules.Base()) +
                                " 2>run.err; echo $? >run.rc; } | head -c 1 >/dev/null";
    // The status of a pipeline is that of its last command, here head, so this says nothing about
    // the program. Its own code goes to run.rc, which does not depend on the closed pipe; death by
    // SIGPIPE would show there as 141 (128 + 13).
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(work.Path() / "run.rc"), "0\n") << ReadFile(work.Path() / "run.err");
    JsonValue summary;
    ASSERT_TRUE(ParseJson(ReadFile(work.Path() / "summary.json"), summary));
    EXPECT_GT(summary["birds"][0]["files_kept"].number, 0);
}

TEST_F(HostGuardTest, OutputsThatCannotBeWrittenAreErrors) {
    WriteFile(work.Path() / "session.toml", Bird("Robin"));
    // /dev/full can be opened, but writing to it fails as on a full disk, so the error appears
    // only once data is written out. Exit code 3 sets this apart from a refused session, which
    // gives 2.
    const std::pair<const char*, const char*> cases[] = {
        {"--events /dev/full", "events"},
        {"--summary /dev/full", "summary"},
    };
    for (const auto& [arguments, named] : cases) {
        SCOPED_TRACE(arguments);
        const HostResult result = Run(std::string("run session.toml --seconds 0.5 ") + arguments);
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
        EXPECT_NE(result.out.find("Summary"), std::string::npos);  // the run itself went on
    }
}

TEST_F(HostGuardTest, AnEarlierSummaryStaysUntilTheNewOneIsComplete) {
    WriteFile(work.Path() / "session.toml", Bird("Robin"));
    WriteFile(work.Path() / "summary.json", "earlier");
    // A session whose engine does not start writes no summary: the earlier one is kept whole.
    WriteFile(work.Path() / "session.toml", Bird("Robin", "TempPath = \"\"\n"));
    // Code 1 and not 2: this session is not refused beforehand but fails when the engine starts.
    EXPECT_EQ(Run("run session.toml --seconds 1 --summary summary.json").exitCode, 1);
    EXPECT_EQ(ReadFile(work.Path() / "summary.json"), "earlier");
    // A run replaces it, and leaves nothing else beside it.
    WriteFile(work.Path() / "session.toml", Bird("Robin"));
    EXPECT_EQ(Run("run session.toml --seconds 0.5 --summary summary.json").exitCode, 0);
    JsonValue summary;
    // "earlier" is not JSON, so parsing succeeds only if the file was really replaced.
    EXPECT_TRUE(ParseJson(ReadFile(work.Path() / "summary.json"), summary));
    // The finished summary.json does not match, as no dot stands before its "summary"; a leftover
    // name containing ".summary" would.
    for (const auto& entry : fs::directory_iterator(work.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".summary"), std::string::npos);
}

TEST_F(HostGuardTest, DevicesListsTheRejectedModuleFilesWithTheirReasons) {
    modules.WriteFile("text.iom", "not a library\n");
    modules.Install(fixture::kNoDriverModule);
    modules.Install(fixture::kInitFailsModule);
    const std::pair<std::string, const char*> rejected[] = {
        {"text.iom", "not a whole shared library"},
        {std::string(fixture::kNoDriverModule) + ".iom", "trial load"},
        {std::string(fixture::kInitFailsModule) + ".iom", "its Init failed"},
    };
    const HostResult table = Run("devices");
    EXPECT_EQ(table.exitCode, 0);
    JsonValue root;
    const HostResult json = Run("devices --json");
    ASSERT_TRUE(ParseJson(json.out, root)) << json.out;
    // The one good module comes from SetUp, the three rejected files from this test.
    EXPECT_EQ(root["modules"].items.size(), 1u);
    ASSERT_EQ(root["rejected"].items.size(), 3u) << json.out;
    for (const auto& [file, reason] : rejected) {
        SCOPED_TRACE(file);
        // In the table the reason must follow the path and colon directly; in the JSON it may
        // stand anywhere in the reason text.
        const std::string line = (fs::path(modules.Modules()) / file).string() + ": " + reason;
        EXPECT_NE(table.out.find(line), std::string::npos) << table.out;
        // This stays false when no entry has the path, so a missing file fails just as a wrong
        // reason does.
        bool listed = false;
        for (const JsonValue& entry : root["rejected"].items) {
            if (entry["path"].text == (fs::path(modules.Modules()) / file).string())
                listed = entry["reason"].text.find(reason) != std::string::npos;
        }
        EXPECT_TRUE(listed) << json.out;
    }
}

TEST(HostStart, AStopWhileAnInputIsStartingEndsTheRunAtOnce) {
    if (!fs::exists(NIDAQ_MODULE_PATH))
        GTEST_SKIP() << "the wb_Nidaq module is not built";
    TempFolder work;
    WriteFile(work.Path() / "store.toml", kStoreWithABrokenInput);
    WriteFile(work.Path() / "session.toml",
              "TaskStore = \"store.toml\"\n" + NidaqBird("Robin", "broken"));
    // Ctrl-C once the engine has begun to start the input (the line before "starting input").
    const std::string command =
        "cd " + Quote(work.Path()) + " && { " + Quote(WARBLEX_PROGRAM) +
        " run session.toml >run.out 2>run.err & pid=$!; n=0; until grep -q ' - IC:' run.out "
        "|| [ $n -ge 600 ]; do sleep 0.05; n=$((n+1)); done; kill -INT $pid; wait $pid; "
        "echo $? >run.rc; }";
    // The shell looks for the line every 0.05 s, at most 600 times, so it sends the signal after
    // about 30 s even if the line never comes. A script's background command starts with SIGINT
    // ignored, so the signal only works on a program that sets its own handler.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // A program killed by the signal would give 130 (128 + 2); 1 means that it ended by itself.
    EXPECT_EQ(ReadFile(work.Path() / "run.rc"), "1\n");
    EXPECT_NE(ReadFile(work.Path() / "run.err").find("signal 2) while the engine was starting"),
              std::string::npos)
        << ReadFile(work.Path() / "run.err");
}

}  // namespace
}  // namespace hosttest
