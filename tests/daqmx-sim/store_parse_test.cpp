/*
 * Checks how ParseTaskStore turns TOML text describing devices and tasks into a Store, and how it
 * reports text it refuses. The first tests parse valid stores and compare the resulting fields,
 * defaults included. The rest is table-driven: each BadStore row pairs a faulty text with the line
 * and a piece of the message that the error must carry, and a single parameterized body runs them
 * all. Rows too long to write out point into strings built at namespace scope, which have to
 * outlive the test run.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "store.h"

namespace daqmxsim {
namespace {

constexpr const char* kFullStore = R"(
[[device]]
name = "Dev1"
simulated = true

[[device]]
name = "PXI1Slot2"

[[task]]
name = "wbinput_room"
clock = "realtime"
rate = 44100
channels = ["Dev1_ai0", "Dev1_ai1", "Dev1_ai2"]
faults = { load_fails = false, start_fails = true, read_fails_every = 3, read_hangs_after = 7, write_fails = false }
  [[task.source]]
  kind = "wav"
  path = "room.wav"
  file_channel = 1
  loop = true
  [[task.source]]
  kind = "song"
  seed = 42
  songs_per_minute = 12
  amplitude = 15000

[[task]]
name = "wboutput_speaker"
clock = "fast"
rate = 22050.5
offset = 10
channels = ["Dev1_ao0"]
sink = { kind = "wav", path = "/abs/played.wav" }
)";

TEST(StoreParse, ReadsEveryKeyOfAFullStore) {
    // The second argument is the folder that relative paths are joined to: `room.wav` must come
    // back as `/stores/room.wav`, while the absolute sink path stays as written.
    StoreParseResult result = ParseTaskStore(kFullStore, "/stores");
    // ASSERT rather than EXPECT, because the next statement dereferences the store; on failure the
    // test ends here and prints the parser's own error.
    ASSERT_TRUE(result.store) << result.error.line << ": " << result.error.message;
    const Store& store = *result.store;
    ASSERT_EQ(store.devices.size(), 2u);
    EXPECT_EQ(store.devices[0].name, "Dev1");
    EXPECT_TRUE(store.devices[0].simulated);
    EXPECT_EQ(store.devices[1].name, "PXI1Slot2");
    // Dev1 sets `simulated` and this device leaves it out, which pins the default to false.
    EXPECT_FALSE(store.devices[1].simulated);

    ASSERT_EQ(store.tasks.size(), 2u);
    const TaskConfig& in = store.tasks[0];
    EXPECT_EQ(in.name, "wbinput_room");
    EXPECT_EQ(in.direction, Direction::Input);
    EXPECT_EQ(in.clock, Clock::Realtime);
    EXPECT_EQ(in.rate, 44100.0);
    EXPECT_EQ(in.channels, (std::vector<std::string>{"Dev1_ai0", "Dev1_ai1", "Dev1_ai2"}));
    EXPECT_FALSE(in.faults.loadFails);
    EXPECT_TRUE(in.faults.startFails);
    // The two counts differ, 3 and 7, so swapping these fields in the parser would show.
    EXPECT_EQ(in.faults.readFailsEvery, 3);
    EXPECT_EQ(in.faults.readHangsAfter, 7);
    ASSERT_EQ(in.sources.size(), 3u);  // the missing third source is silence
    EXPECT_EQ(in.sources[0].kind, SourceKind::Wav);
    EXPECT_EQ(in.sources[0].path, "/stores/room.wav");
    EXPECT_EQ(in.sources[0].fileChannel, 1);
    EXPECT_TRUE(in.sources[0].loop);
    EXPECT_EQ(in.sources[1].kind, SourceKind::Song);
    EXPECT_EQ(in.sources[1].seed, 42u);
    EXPECT_EQ(in.sources[1].songsPerMinute, 12.0);
    EXPECT_EQ(in.sources[1].amplitude, 15000.0);
    EXPECT_EQ(in.sources[2].kind, SourceKind::Silence);

    const TaskConfig& out = store.tasks[1];
    EXPECT_EQ(out.direction, Direction::Output);
    EXPECT_EQ(out.clock, Clock::Fast);
    // Exact comparison is fine here, since 22050.5 has an exact binary representation.
    EXPECT_EQ(out.rate, 22050.5);
    EXPECT_EQ(out.offset, 10);
    EXPECT_EQ(out.sink.kind, SinkKind::Wav);
    EXPECT_EQ(out.sink.path, "/abs/played.wav");
}

TEST(StoreParse, AFastSpanAndANegativeOffset) {
    // No `clock` is given, so the task takes the realtime default, which a span needs: the reject
    // table holds the same key with `clock = "fast"` and expects an error.
    StoreParseResult result =
        ParseTaskStore("[[task]]\nname = \"t\"\noffset = -32768\nfast_span = [0, 441000]\n", "");
    ASSERT_TRUE(result.store) << result.error.message;
    const TaskConfig& task = result.store->tasks.at(0);
    EXPECT_EQ(task.offset, -32768);
    EXPECT_EQ(task.fastFirst, 0);
    EXPECT_EQ(task.fastEnd, 441000);
}

TEST(StoreParse, DefaultsOfAMinimalTask) {
    StoreParseResult result = ParseTaskStore("[[task]]\nname = \"t\"\n", "");
    ASSERT_TRUE(result.store);
    const TaskConfig& task = result.store->tasks.at(0);
    EXPECT_EQ(task.direction, Direction::Input);
    EXPECT_EQ(task.clock, Clock::Realtime);
    EXPECT_EQ(task.rate, 44100.0);
    EXPECT_TRUE(task.channels.empty());
    EXPECT_EQ(task.offset, 0);
    // Without `fast_span` both ends are equal; the test fixes only that, not the number they
    // share.
    EXPECT_EQ(task.fastFirst, task.fastEnd);
    EXPECT_EQ(task.sink.kind, SinkKind::None);
}

TEST(StoreParse, StringsAndCommentsMayHoldUnicode) {
    StoreParseResult result = ParseTaskStore(
        "# caf\u4e2d \u3000 \U0001F426\n[[task]]\nname = \"vogel_\u4e2d\u3000\" # \u4e2d\n"
        "channels = [\n  \"a\",\n  '''\n[{ \u4e2d \\ \"'''\n, 'M\u00f6we\u00e9',\n"
        "  \"\\u00e9\u00e9\"\n]\n",
        "");
    ASSERT_TRUE(result.store) << result.error.line << ": " << result.error.message;
    EXPECT_EQ(result.store->tasks.at(0).name, "vogel_\u4e2d\u3000");
    // TOML drops the line break right after the opening `'''` and leaves backslashes in literal
    // strings alone. The unclosed `[{` inside the string must not count as nesting.
    EXPECT_EQ(result.store->tasks.at(0).channels.at(1), "[{ \u4e2d \\ \"");
    EXPECT_EQ(result.store->tasks.at(0).channels.at(2), "M\u00f6we\u00e9");
    // The escaped and the directly written character must yield the same bytes.
    EXPECT_EQ(result.store->tasks.at(0).channels.at(3), "\u00e9\u00e9");
}

TEST(StoreParse, AnEmptyStoreHasNothing) {
    StoreParseResult result = ParseTaskStore("", "");
    ASSERT_TRUE(result.store);
    EXPECT_TRUE(result.store->devices.empty());
    EXPECT_TRUE(result.store->tasks.empty());
}

struct BadStore {
    // Not owned: it must point to a literal or to a string that lives until the tests have run.
    const char* text;
    int line;           // where the error must be reported
    const char* about;  // a word the message must hold
};

// Keeps the names of the parameterized tests short and readable.
std::ostream& operator<<(std::ostream& out, const BadStore& bad) {
    // GoogleTest finds this operator through the namespace of BadStore, so keep the two together;
    // without it, the parameter would be printed as raw bytes.
    return out << "line " << bad.line << " " << bad.about;
}

class StoreParseRejects : public testing::TestWithParam<BadStore> {};

// 1024 comment lines of 1024 bytes fill 1 MiB exactly; one byte more starts line 1025.
const std::string kOneMiBAndOneByte = [] {
    std::string text;
    for (int line = 0; line < 1024; ++line)
        text += std::string(1023, '#') + "\n";
    // A lone `x` is not valid TOML either, so only the message text in the table shows that the
    // size limit was what refused it.
    return text + "x";
}();

// `open` brackets, a value, and the closing brackets in reverse order, after `prefix`.
std::string Nested(const std::string& prefix, const std::string& open, const std::string& close,
                   int depth) {
    // For example, prefix `x = `, brackets `[` and `]` and depth 2 give `x = [[1]]` and a line
    // break. A longer `close` must already be reversed, as in `[{a = ` with `}]`.
    std::string text = prefix;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += "1";
    for (int i = 0; i < depth; ++i)
        text += close;
    return text + "\n";
}
const std::string kArrays17 = Nested("[[device]]\nname = \"a\"\n\nx = ", "[", "]", 17);
const std::string kInlineTables17 = Nested("y = ", "{a = ", "}", 17);
const std::string kMixed17 = Nested("[[task]]\nname = \"t\"\nz = [\n", "[{a = ", "}]", 8) + "]\n";
const std::string kOverManyLines = Nested("w = ", "[\n", "]", 40);

TEST_P(StoreParseRejects, NamesTheLine) {
    const BadStore& bad = GetParam();
    StoreParseResult result = ParseTaskStore(bad.text, "");
    // Stops before the error is read, as it is only meaningful when no store came back.
    ASSERT_FALSE(result.store) << bad.text;
    EXPECT_EQ(result.error.line, bad.line) << result.error.message;
    EXPECT_NE(result.error.message.find(bad.about), std::string::npos) << result.error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreParseRejects,
    testing::Values(
        BadStore{"[[device]]\nname = \"Dev1\"\nsimulated = \"yes\"\n", 3, "simulated"},
        BadStore{"[[device]]\nsimulated = true\n", 1, "name"},
        BadStore{"[[device]]\nname = \"Dev1\"\n[[device]]\nname = \"Dev1\"\n", 3, "twice"},
        BadStore{"[[task]]\nname = \"t\"\nclock = \"slow\"\n", 3, "clock"},
        BadStore{"[[task]]\nname = \"t\"\nrate = 0\n", 3, "rate"},
        BadStore{"[[task]]\nname = \"t\"\nfast_span = [5, 4]\n", 3, "fast_span"},
        BadStore{"[[task]]\nname = \"t\"\nfast_span = [5]\n", 3, "fast_span"},
        BadStore{"[[task]]\nname = \"t\"\nfast_span = [0, 1.5]\n", 3, "fast_span"},
        BadStore{"[[task]]\nname = \"t\"\nclock = \"fast\"\nfast_span = [0, 9]\n", 4, "realtime"},
        BadStore{"[[task]]\nname = \"t\"\noffset = -9223372036854775807\n", 3, "offset"},
        BadStore{"[[task]]\nname = \"t\"\nrate = -5.0\n", 3, "rate"},
        BadStore{"[[task]]\nname = \"t\"\nchannels = \"Dev1_ai0\"\n", 3, "channels"},
        BadStore{"[[task]]\nname = \"t\"\nchannels = [\"a\", 3]\n", 3, "channels"},
        BadStore{"[[task]]\nname = \"t\"\n\nfaults = { read_fails_every = -1 }\n", 4,
                 "read_fails_every"},
        BadStore{"[[task]]\nname = \"t\"\nfaults = { hang = true }\n", 3, "hang"},
        BadStore{"[[task]]\nname = \"t\"\nchanels = []\n", 3, "chanels"},
        BadStore{"[[task]]\nname = \"t\"\nchannels = [\"a\"]\n[[task.source]]\nkind = \"beep\"\n",
                 4, "kind"},
        BadStore{"[[task]]\nname = \"t\"\nchannels = [\"a\"]\n[[task.source]]\nkind = \"tone\"\n"
                 "seed = 3\n",
                 6, "seed"},
        BadStore{"[[task]]\nname = \"t\"\nchannels = [\"a\"]\n[[task.source]]\nkind = \"wav\"\n", 4,
                 "path"},
        BadStore{"[[task]]\nname = \"t\"\nchannels = [\"a\"]\n[[task.source]]\n[[task.source]]\n"
                 "kind = \"silence\"\n",
                 4, "kind"},
        BadStore{"[[task]]\nname = \"t\"\nchannels = []\n[[task.source]]\nkind = \"silence\"\n", 4,
                 "more sources"},
        BadStore{"[[task]]\nname = \"t\"\nsink = { kind = \"wav\" }\n", 3, "path"},
        BadStore{"[[task]]\nname = \"t\"\nsink = { kind = \"pipe\" }\n", 3, "kind"},
        BadStore{"[[task]]\nname = \"t\"\ndirection = \"input\"\nsink = { kind = \"none\" }\n", 1,
                 "sink"},
        BadStore{"[[task]]\nname = \"a,b\"\n", 1, "comma"},
        BadStore{"[[task]]\nname = \"t\"\n[[task]]\nname = \"t\"\n", 3, "twice"},
        BadStore{"[[task]]\nname = \"t\"\n\nrate = = 3\n", 4, ""},
        BadStore{"device = 3\n", 1, "device"},
        BadStore{"[[device]]\nname = \"a\"\n[[`evice]]\n", 3, "header"},
        BadStore{"[ \t\n", 1, "header"}, BadStore{"\n[[[device]]\n", 2, "header"},
        BadStore{"[[task]]\nname = \"t\" \u4e2d\n", 2, "ASCII"},
        BadStore{"[[task]]\n\nname = \"t\xff\"\n", 3, "UTF-8"},
        BadStore{"x = [\n}\n", 2, "closing"}, BadStore{"[options]\n", 1, "options"},
        BadStore{kOneMiBAndOneByte.c_str(), 1025, "larger than 1048576 bytes"},
        BadStore{kArrays17.c_str(), 4, "nest deeper than 16"},
        BadStore{kInlineTables17.c_str(), 1, "nest deeper than 16"},
        BadStore{kMixed17.c_str(), 4, "nest deeper than 16"},
        BadStore{kOverManyLines.c_str(), 17, "nest deeper than 16"}));

}  // namespace
}  // namespace daqmxsim
