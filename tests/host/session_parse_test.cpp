// Session files with one fault each: the parser and the whole-session checks name the line
// and the key, and good files give the values they spell.
#include <gtest/gtest.h>

#include <string>

#include "birds/bird_settings.h"
#include "host/session_checks.h"
#include "host/session_parser.h"

namespace warblex::host {
namespace {

// Ends with its own newline and takes exactly one line, so it can be appended to any bird text and
// the line numbers that the cases expect stay easy to count.
constexpr const char* kInput = "input = { module = \"M\", device = \"D\" }\n";

// `line` counts from 1. `key` is empty where the text is not TOML at all, and dotted where the
// fault lies inside an inline table, as in "input.chanel".
struct BadSession {
    const char* what;
    std::string text;
    int line;
    const char* key;
    const char* message;  // a part of the message
};

// Birds B0 ... B(n-1), each following the next and the last following the first.
std::string MasterRing(int birds) {
    std::string text;
    for (int i = 0; i < birds; ++i) {
        text += "[[bird]]\nName = \"B" + std::to_string(i) + "\"\nMaster = \"B" +
                std::to_string((i + 1) % birds) + "\"\n" + kInput;
    }
    return text;
}

// The whole-session checks run only on a session that parsed, and both stages fill the same error,
// so a case need not say which of them finds its fault. The path is the one that errors print, and
// its folder is the base for the relative paths in the text.
bool ParseAndCheck(const std::string& text, Session& session, SessionError& error) {
    return ParseSessionText(text, "/tmp/birds/session.toml", session, error) &&
           CheckSession(session, error);
}

TEST(SessionParse, EachFaultNamesItsLineAndKey) {
    const std::string bird = std::string("[[bird]]\nName = \"Robin\"\n") + kInput;
    const BadSession cases[] = {
        {"not TOML", "[[bird]\nName = 1\n", 1, "", "not a valid TOML file"},
        {"non-ASCII outside a string", "[[bird]]\nName = \"R\"\n\xC3\xA9 = 1\n", 3, "",
         "not a valid TOML file"},
        {"no bird", "TaskStore = \"s.toml\"\n", 1, "bird", "no [[bird]]"},
        {"bird as a plain table", "[bird]\nName = \"x\"\n", 1, "bird", "[[bird]]"},
        {"bird without a name", std::string("[[bird]]\nPeakThreshold = 5\n") + kInput, 1, "Name",
         "no name"},
        {"empty name", "[[bird]]\nName = \"\"\n", 2, "Name", "must not be empty"},
        {"two birds one name", bird + "\n[[bird]]\nName = \"Robin\"\n" + kInput, 6, "Name",
         "two birds are called \"Robin\""},
        {"master naming no bird", bird + "Master = \"Wren\"\n", 4, "Master", "\"Wren\""},
        {"master naming itself", bird + "Master = \"Robin\"\n", 4, "Master", "itself"},
        {"unknown bird key", bird + "PeakTreshold = 100\n", 4, "PeakTreshold", "unknown key"},
        {"unknown top-level key", "Folder = \"x\"\n" + bird, 1, "Folder", "unknown key"},
        {"unknown input key",
         "[[bird]]\nName = \"R\"\ninput = { module = \"M\", device = \"D\", "
         "chanel = 1 }\n",
         3, "input.chanel", "unknown key"},
        {"channel on an output",
         bird + "output = { module = \"M\", device = \"O\", channel = 0 }\n", 4, "output.channel",
         "unknown key"},
        {"wrong type: text for a number", bird + "PeakThreshold = \"high\"\n", 4, "PeakThreshold",
         "must be an integer"},
        {"wrong type: number for a name", "[[bird]]\nName = 7\n", 2, "Name", "must be a string"},
        {"wrong type: fraction for a long", bird + "RecordingCutOff = 1.5\n", 4, "RecordingCutOff",
         "must be an integer"},
        {"out of range", bird + "PeakThreshold = 70000\n", 4, "PeakThreshold", "0 to 65535"},
        {"flag not 0 or 1", bird + "HighPassFilter = 2\n", 4, "HighPassFilter", "0 to 1"},
        {"unknown mode", bird + "Mode = [\"Active\", \"Loud\"]\n", 4, "Mode", "unknown mode"},
        {"mode number too big", bird + "Mode = 16\n", 4, "Mode", "0 to 15"},
        {"no input", "[[bird]]\nName = \"Robin\"\n", 1, "input", "has no input"},
        {"input without device", "[[bird]]\nName = \"R\"\ninput = { module = \"M\" }\n", 3,
         "input.device", "missing"},
        {"negative channel",
         "[[bird]]\nName = \"R\"\ninput = { module = \"M\", device = \"D\", "
         "channel = -1 }\n",
         3, "input.channel", "negative"},
        {"direct record without the mode", bird + "DirectRecord = [[1, 2]]\n", 4, "DirectRecord",
         "DirectRecording"},
        {"direct record off before on",
         bird + "Mode = [\"Active\", \"DirectRecording\"]\n"
                "DirectRecord = [[3, 2]]\n",
         5, "DirectRecord", "on < off"},
        {"trigger without output", bird + "TriggerEvery = 2\n", 4, "TriggerEvery", "output"},
        {"trigger of zero seconds", bird + "TriggerEvery = 0\n", 4, "TriggerEvery", "0.1 to 86400"},
        {"trigger too often", bird + "TriggerEvery = 1e-9\n", 4, "TriggerEvery", "0.1 to 86400"},
        {"trigger too rarely", bird + "TriggerEvery = 1e6\n", 4, "TriggerEvery", "0.1 to 86400"},
        {"peak gain below its range", bird + "PeakGain = 0.1\n", 4, "PeakGain", "from 0.5 to 50"},
        {"names that give one folder",
         std::string("[[bird]]\nName = \"a/b\"\n") + kInput + "[[bird]]\nName = \"a_b\"\n" + kInput,
         5, "Name", "\"a/b\" (line 2) and \"a_b\""},
        {"name too long for a file name",
         "[[bird]]\nName = \"" + std::string(250, 'x') + "\"\n" + kInput, 2, "Name", "at most 216"},
        {"two birds follow each other",
         std::string("[[bird]]\nName = \"A\"\nMaster = \"B\"\n") + kInput +
             "[[bird]]\nName = \"B\"\nMaster = \"A\"\n" + kInput,
         3, "Master", "\"A\" -> \"B\" -> \"A\""},
        {"a ring of 51 birds", MasterRing(51), 3, "Master", "\"B50\" -> \"B0\""},
        {"free space below zero", "MinFreeMegabytes = -1\n" + bird, 1, "MinFreeMegabytes",
         "integer from 0 to"},
        {"free space as a fraction", "MinFreeMegabytes = 1.5\n" + bird, 1, "MinFreeMegabytes",
         "integer from 0 to"},
        {"free space beyond a petabyte", "MinFreeMegabytes = 1073741825\n" + bird, 1,
         "MinFreeMegabytes", "integer from 0 to 1073741824"},
    };
    for (const BadSession& c : cases) {
        SCOPED_TRACE(c.what);
        // Both are new for each case, so no value or message left by an earlier fault can satisfy
        // the checks below.
        Session session;
        SessionError error;
        EXPECT_FALSE(ParseAndCheck(c.text, session, error));
        EXPECT_EQ(error.file, "/tmp/birds/session.toml");
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.key, c.key);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
        const std::string text = error.Text();
        // An error has to print as a single line, even where the text it quotes comes from the
        // file.
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        EXPECT_EQ(text.rfind("/tmp/birds/session.toml:" + std::to_string(c.line) + ": ", 0), 0u)
            << text;
    }
}

TEST(SessionParse, GoodSessionGivesItsValuesAndPaths) {
    // The paths come in three forms, relative, absolute and climbing with "..", and the channels
    // in two, by name for Robin and by number for Finch, so that each way of reading them is
    // covered.
    const std::string text = R"toml(TaskStore = "stores/tasks.toml"
CompletedFolder = "/data/kept"

[[bird]]
Name = "Robin"
Mode = ["Active", "DirectRecording"]
PeakThreshold = 12000
HighPassFilter = false
PeakGain = 2
InputGain = 0.5
TempPath = "scratch/robin"
OutputFilePath = "../sounds/call.wav"
input = { module = "Nidaq IO Module", device = "Dev1_wbinput_room (simulated)", channel = "ai1" }
output = { module = "Nidaq IO Module", device = "Dev1_wboutput_speaker (simulated)", format = 0 }
TriggerEvery = 2.5
DirectRecord = [[1, 2.5], [4, 6]]

[[bird]]
Name = "Finch"
Master = "Robin"
Mode = 1
input = { module = "5A3C9E20-7B41-4D6F-A8E2-3C0F91B6D7E4", device = "RlgBAAAAAAAAAAAAAAAAAA==", channel = 1 }
)toml";
    Session session;
    SessionError error;
    ASSERT_TRUE(ParseAndCheck(text, session, error)) << error.Text();
    EXPECT_EQ(session.folder, "/tmp/birds");
    EXPECT_EQ(session.taskStore, "/tmp/birds/stores/tasks.toml");
    // The text sets no temp folder, so this is the default, placed beside the session file.
    EXPECT_EQ(session.tempFolder, "/tmp/birds/temp");
    // An absolute path is kept as written and not joined to the session's folder.
    EXPECT_EQ(session.completedFolder, "/data/kept");
    ASSERT_EQ(session.birds.size(), 2u);

    const SessionBird& robin = session.birds[0];
    EXPECT_EQ(robin.mode, BirdMode::Active | BirdMode::DirectRecording);
    // Only the integer settings that the file spells out are listed, so a setting left out can be
    // told from one set to 0.
    ASSERT_EQ(robin.longs.size(), 2u);
    EXPECT_EQ(robin.longs[0].id, LongValueId::PeakThreshold);
    EXPECT_EQ(robin.longs[0].value, 12000);
    EXPECT_EQ(robin.longs[1].id, LongValueId::HighPassFilter);
    // A flag may be written as a TOML boolean; `false` is stored as the number 0.
    EXPECT_EQ(robin.longs[1].value, 0);
    ASSERT_EQ(robin.floats.size(), 2u);
    EXPECT_EQ(robin.floats[0].id, FloatValueId::PeakGain);
    // The file says 2 without a fraction: an integer is accepted where a float is wanted, though
    // not the reverse.
    EXPECT_FLOAT_EQ(robin.floats[0].value, 2.0f);
    EXPECT_FLOAT_EQ(robin.floats[1].value, 0.5f);
    // The fallback "" makes a missing path fail this comparison instead of reading an empty
    // optional.
    EXPECT_EQ(robin.tempPath.value_or(""), "/tmp/birds/scratch/robin");
    // The session's CompletedFolder is not copied into the bird; the optional stays empty unless
    // the bird has a path of its own.
    EXPECT_FALSE(robin.completedPath.has_value());
    // The ".." is resolved away: /tmp/birds/../sounds/call.wav becomes /tmp/sounds/call.wav.
    EXPECT_EQ(robin.outputFilePath, "/tmp/sounds/call.wav");
    ASSERT_TRUE(robin.input.has_value());
    EXPECT_EQ(robin.input->device, "Dev1_wbinput_room (simulated)");
    ASSERT_TRUE(robin.input->channel.has_value());
    // The channel was given as text, so it is kept as a name and not looked up as a number.
    EXPECT_FALSE(robin.input->channel->byIndex);
    EXPECT_EQ(robin.input->channel->name, "ai1");
    ASSERT_TRUE(robin.output.has_value());
    EXPECT_TRUE(robin.output->format.byIndex);
    EXPECT_DOUBLE_EQ(robin.triggerEvery, 2.5);
    ASSERT_EQ(robin.directRecord.size(), 2u);
    // Each pair is on, then off, in seconds of the run as written: [1, 2.5] gives off = 2.5 and
    // [4, 6] gives on = 4.
    EXPECT_DOUBLE_EQ(robin.directRecord[0].off, 2.5);
    EXPECT_DOUBLE_EQ(robin.directRecord[1].on, 4);

    const SessionBird& finch = session.birds[1];
    EXPECT_EQ(finch.master, "Robin");
    // A bird with a master follows it as a slave.
    EXPECT_EQ(finch.mode, BirdMode::Active | BirdMode::Slave);
    // A channel written as a number is an index. The input can be read without a check of its own,
    // as a bird with no input does not get through ParseAndCheck.
    EXPECT_EQ(finch.input->channel->index, 1);
}

TEST(SessionParse, ABirdWithoutModeIsActive) {
    Session session;
    SessionError error;
    ASSERT_TRUE(ParseAndCheck(std::string("[[bird]]\nName = \"R\"\n") + kInput, session, error));
    EXPECT_EQ(session.birds[0].mode, BirdMode::Active);
    EXPECT_TRUE(session.birds[0].longs.empty());
    // 200 is the default of the disk guard when the file does not mention it.
    EXPECT_EQ(session.minFreeMegabytes, 200);
}

TEST(SessionParse, MinFreeMegabytesSetsTheDiskGuard) {
    // Both ends of the allowed range are included: 0, and 2^30 = 1073741824. The braces give the
    // list one 64-bit type.
    for (const int64_t megabytes : {int64_t{0}, int64_t{5}, int64_t{1} << 30}) {
        Session session;
        SessionError error;
        // The key has to stand before the first [[bird]], because in TOML a key after that header
        // would belong to the bird.
        ASSERT_TRUE(ParseAndCheck("MinFreeMegabytes = " + std::to_string(megabytes) +
                                      "\n[[bird]]\nName = \"R\"\n" + kInput,
                                  session, error))
            << error.Text();
        EXPECT_EQ(session.minFreeMegabytes, megabytes);
    }
}

TEST(SessionParse, NamesInProblemsArePrintedWithoutControlCharacters) {
    Session session;
    SessionError error;
    // The doubled backslash leaves the escape for the TOML parser, which turns it into a real ESC
    // character in the name. Using the name twice provokes an error that has to quote it.
    const std::string text = std::string("[[bird]]\nName = \"Ro\\u001B[2Jbin\"\n") + kInput +
                             "[[bird]]\nName = \"Ro\\u001B[2Jbin\"\n" + kInput;
    ASSERT_FALSE(ParseAndCheck(text, session, error));
    const std::string printed = error.Text();
    // A raw ESC followed by "[2J" would clear the terminal on which the error is printed.
    EXPECT_EQ(printed.find('\x1B'), std::string::npos) << printed;
    // The name must remain recognisable: the ESC appears as the four visible characters \x1B and
    // the rest is unchanged.
    EXPECT_NE(printed.find("\"Ro\\x1B[2Jbin\""), std::string::npos) << printed;
}

}  // namespace
}  // namespace warblex::host
