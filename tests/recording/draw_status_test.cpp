/*
 * Checks what the peak, direct and slave recorders draw as their status, and how long status text
 * is cut. A fake surface turns each drawing call into a line of text, so a whole drawing is
 * compared as a list, order included. One rig with all three recorders serves every case, as no
 * audio is fed and their state stays idle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording/direct_recorder.h"
#include "recording/drawing_surface.h"
#include "recording/peak_recorder.h"
#include "recording/slave_recorder.h"
#include "recording/status_text.h"
#include "tests/recording/recorder_fixture.h"

namespace warblex {
namespace {

// Writes down every drawing call as a line of text.
class RecordingSurface : public DrawingSurface {
  public:
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PenStyle style, int32_t width,
                  SurfaceColor color) override {
        calls.push_back("line " + std::to_string(x0) + "," + std::to_string(y0) + " " +
                        std::to_string(x1) + "," + std::to_string(y1) +
                        (style == PenStyle::Dotted ? " dotted " : " solid ") +
                        std::to_string(width) + " " + std::to_string(color.red) + "," +
                        std::to_string(color.green) + "," + std::to_string(color.blue));
    }
    // No expected list below contains this entry, so a recorder that sets a text colour fails the
    // comparison.
    void SetTextColor(SurfaceColor) override { calls.push_back("text colour"); }
    void DrawText(std::string_view text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  uint32_t alignment) override {
        // Only the right-align bit is looked at: text with any other alignment is written down as
        // left.
        calls.push_back("text " + std::to_string(left) + "," + std::to_string(top) + " " +
                        std::to_string(right) + "," + std::to_string(bottom) +
                        ((alignment & kAlignRight) != 0 ? " right " : " left ") +
                        std::string(text));
    }
    std::vector<std::string> calls;
};

const std::string kPeakMode2 =
    " Peak Count: 0\r\n Current Threshold Duration: 0\r\n Last Session: Duration(00000 ms) "
    "Peaks(00000 ms)\r\n Last Peak Count(0 samples)\r\n Last Session Not In Tolerence Level";
// Built from kPeakMode2, so it must stay below it: these strings are initialised in the order of
// their definitions.
const std::string kPeakMode1 =
    " Duration:(0 ms) Threshold:(30000) \r\n Peak Comparator:(1) \r\n" + kPeakMode2;

TEST(DrawStatusTest, EachRecorderDrawsItsLinesAndTextsForTheMode) {
    struct Case {
        const char* recorder;
        int32_t mode, top, bottom;
        std::vector<std::string> calls;
    };
    // Threshold 30000 on a 100-pixel rectangle: rows 95 and 4 (k = 1 / 655).
    const std::string upper = "line 0,95 120,95 dotted 1 160,0,0";
    // The rows fit 30000 / 655, about 45.8, on either side of the middle row 50: 95.8 and 4.2, cut
    // to whole rows.
    const std::string lower = "line 0,4 120,4 dotted 1 160,0,0";
    // Only the peak recorder draws threshold lines, in modes 1 to 3. Text appears in modes 1 and
    // 2, the longer one in mode 1, so mode 3 leaves the peak recorder its lines and the other two
    // nothing.
    const Case cases[] = {
        {"peak", 1, 0, 100, {upper, lower, "text 0,0 120,100 left " + kPeakMode1}},
        {"peak", 2, 0, 100, {upper, lower, "text 0,0 120,100 left " + kPeakMode2}},
        {"peak", 3, 0, 100, {upper, lower}},
        {"peak", 0, 0, 100, {}},
        {"peak", 4, 0, 100, {}},
        // No height: no rows for the lines, the text all the same.
        {"peak", 2, 50, 50, {"text 0,50 120,50 left " + kPeakMode2}},
        {"direct",
         1,
         0,
         100,
         {"text 0,0 120,100 left  Direct Record Mode: Idle\r\n Duration:(0 ms) Last "
          "Duration:(0 ms)\r\n"}},
        {"direct", 2, 0, 100, {"text 0,0 120,100 left  Duration:(0 ms) Last Duration:(0 ms)\r\n"}},
        {"direct", 3, 0, 100, {}},
        {"slave",
         1,
         0,
         100,
         {"text 0,0 120,100 left  SlaveState: Idle\r\n Master : P\r\n Duration:(0 ms) Last "
          "Duration:(0 ms)\r\n"}},
        {"slave", 2, 0, 100, {"text 0,0 120,100 left  Duration:(0 ms) Last Duration:(0 ms)\r\n"}},
        {"slave", 3, 0, 100, {}},
    };
    test::RecorderRig rig;
    auto& peak = rig.Add<PeakRecorder>("P", BirdMode::Active);
    rig.bird(0).bird.Settings().SetLongValue(LongValueId::PeakThreshold, 30000);
    auto& direct = rig.Add<DirectRecorder>("D", BirdMode::Active | BirdMode::DirectRecording);
    auto& slave = rig.Add<SlaveRecorder>("S", BirdMode::Active | BirdMode::Slave);
    // Birds are numbered in the order they were added: 0 is the peak recorder and 2 the slave. The
    // identity has to be set before FindMasters, which looks the master up; its name P then shows
    // in the slave's text.
    rig.bird(2).bird.Settings().SetStringValue(StringValueId::MasterIdentity,
                                               rig.bird(0).bird.Identity());
    rig.FindMasters();
    for (const Case& c : cases) {
        const std::string kind = c.recorder;
        // The three recorders are different types, so the casts to the shared base give the
        // conditional one type to yield. A kind that is neither peak nor direct falls through to
        // the slave.
        SampleBlock& block = kind == "peak"     ? static_cast<SampleBlock&>(peak)
                             : kind == "direct" ? static_cast<SampleBlock&>(direct)
                                                : slave;
        RecordingSurface surface;
        block.DrawStatus(c.mode, 0, c.top, 120, c.bottom, &surface);
        EXPECT_EQ(surface.calls, c.calls) << kind << " mode " << c.mode;
        block.DrawStatus(c.mode, 0, c.top, 120, c.bottom, nullptr);  // no surface: no crash
    }
}

TEST(DrawStatusTest, ALongMasterNameIsCutAtTheCapacityOfTheStatusLines) {
    const std::string name(700, 'm');
    const StatusLines lines = SlaveStatusLines(false, name, 1, 2, 1);
    EXPECT_EQ(lines.text().size(), StatusLines::kCapacity);
    // The cut takes the end and leaves the start whole: 19 characters of the first line, 10 of the
    // label and 3 of the name make these 32.
    EXPECT_EQ(lines.text().substr(0, 32), " SlaveState: Idle\r\n Master : mmm");
}

}  // namespace
}  // namespace warblex
