/*
 * Checks the text that a recording produces: file names built from a bird's name and the clock,
 * status texts, and the rows of the threshold lines. The functions are called directly with fixed
 * inputs and their results compared whole, so spaces and line ends count. One test instead sends a
 * name with a path in it through a real PeakRecorder to see where the file lands.
 */
#include <gtest/gtest.h>

#include "recording/file_naming.h"
#include "recording/peak_recorder.h"
#include "recording/status_text.h"
#include "tests/recording/recorder_fixture.h"

namespace warblex {
namespace {

// A slash and a NUL byte become underscores, an empty name becomes one, and the exact names "."
// and ".." gain a leading underscore because they mean folders. Three dots and a backslash pass
// unchanged.
TEST(FileNamingTest, BirdNamesStayInTheirFolder) {
    struct Case {
        std::string name;
        std::string safe;
    };
    const Case cases[] = {
        {"A", "A"},       {"Amsel 3 ü", "Amsel 3 ü"},
        {"a/b", "a_b"},   {"../../etc/x", ".._.._etc_x"},
        {"/", "_"},       {std::string("x\0y", 3), "x_y"},
        {"", "_"},        {".", "_."},
        {"..", "_.."},    {"...", "..."},
        {"a\\b", "a\\b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeFileNamePart(c.name), c.safe) << c.name;
}

TEST(FileNamingTest, PathsJoinBirdNameAndClock) {
    // The last number is milliseconds since midnight: 12:00:01.250 is 12 × 3600000 + 1000 + 250 =
    // 43201250. Midnight gives a bare 0, without padding.
    EXPECT_EQ(BaseNameFromClock(test::FixedClock()), "December_07_2026_43201250");
    platform::LocalTime midnight = test::FixedClock();
    midnight.month = 3;
    midnight.day = 1;
    midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
    EXPECT_EQ(BaseNameFromClock(midnight), "March_01_2026_0");
    // Only the bird name has its slash replaced; the folders keep theirs.
    RecordingPaths paths = MakeRecordingPaths("../B", "base", "/t", "/c");
    EXPECT_EQ(paths.temp, "/t/.._B_base.wav");
    EXPECT_EQ(paths.final, "/c/.._B_base.wav");
}

TEST(FileNamingTest, RecorderWritesAHostileNameInsideItsFolder) {
    test::RecorderRig rig;
    auto& recorder = rig.Add<PeakRecorder>("x", BirdMode::Active);
    rig.bird(0).bird.Settings().SetStringValue(StringValueId::Name, "../x");
    test::Feed(recorder, test::Block(441, 0, 1));
    test::Feed(recorder, test::Block(441));
    EXPECT_EQ(rig.bird(0).CompletedFiles(),
              (std::vector<std::string>{".._x_December_07_2026_43201250.wav"}));
    EXPECT_EQ(test::TestFolder::FilesIn(rig.folder.path()), std::vector<std::string>{});
}

TEST(StatusTextTest, Texts) {
    PeakStatus peak{1000, 30000, 500, 12, 340, 2010, 7, 321, 1};
    PeakStatus notInTolerance = peak;
    notInTolerance.lastInTolerance = 0;
    // The last session's times are padded to five digits, 2010 as 02010 and 7 as 00007, while the
    // current values are not.
    const std::string last =
        "\r\n Last Session: Duration(02010 ms) Peaks(00007 ms)\r\n Last Peak Count(321 samples)";
    struct Case {
        std::string text;
        std::string expected;
    };
    // The last argument selects the view: 1 gives the full text, 2 leaves out the leading lines,
    // and the other numbers tried here give an empty string.
    const Case cases[] = {
        {PeakStatusText(peak, 1),
         " Duration:(1000 ms) Threshold:(30000) \r\n Peak Comparator:(500) \r\n Peak Count: 12\r\n"
         " Current Threshold Duration: 340" +
             last + "\r\n Last Session In Tolerence Level"},
        {PeakStatusText(notInTolerance, 2), " Peak Count: 12\r\n Current Threshold Duration: 340" +
                                                last + "\r\n Last Session Not In Tolerence Level"},
        {PeakStatusText(peak, 3), ""},
        {PeakStatusText(peak, 0), ""},
        {DirectStatusText(true, 5, 6, 1),
         " Direct Record Mode: Recording\r\n Duration:(5 ms) Last Duration:(6 ms)\r\n"},
        {DirectStatusText(false, 5, 6, 1),
         " Direct Record Mode: Idle\r\n Duration:(5 ms) Last Duration:(6 ms)\r\n"},
        {DirectStatusText(true, 5, 6, 2), " Duration:(5 ms) Last Duration:(6 ms)\r\n"},
        {DirectStatusText(true, 5, 6, 3), ""},
        {SlaveStatusText(true, "A", 1, 2, 1),
         " SlaveState: Recording\r\n Master : A\r\n Duration:(1 ms) Last Duration:(2 ms)\r\n"},
        {SlaveStatusText(false, "A", 1, 2, 2), " Duration:(1 ms) Last Duration:(2 ms)\r\n"},
        {SlaveStatusText(false, "A", 1, 2, 4), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(StatusTextTest, ThresholdLinesFollowTheViewMapping) {
    struct Case {
        int32_t threshold, top, bottom;
        bool drawn;
        int32_t upper, lower;
    };
    // For height 100 the middle is row 50 and 30000 / 655 is 45.8, so the lines fall at 95.8 and
    // 4.2 and the fraction is cut. Rows count from the view's top: between 10 and 138, threshold 0
    // puts both at 128 / 2 = 64.
    const Case cases[] = {
        {30000, 0, 100, true, 95, 4},  // k = 1/655
        {0, 10, 138, true, 64, 64},    // k = 1/511
        {30000, 50, 50, false, 0, 0},  // zero height: no lines
    };
    for (const Case& c : cases) {
        auto rows = ThresholdLineRows(c.threshold, c.top, c.bottom);
        ASSERT_EQ(rows.has_value(), c.drawn);
        if (rows) {
            EXPECT_EQ(rows->upper, c.upper);
            EXPECT_EQ(rows->lower, c.lower);
        }
    }
}

}  // namespace
}  // namespace warblex
