// The engine control in a container: start and stop with their codes, the edge cases of the
// two, its window's end while the engine runs, its fixed size and design-time picture, and its
// notifications without a window.
#include <gtest/gtest.h>

#include <QImage>
#include <fstream>

#include "control/resources.h"
#include "control/type_library.h"
#include "control_fixture.h"
#include "engine/input_group.h"

namespace warblex::testing {
namespace {

namespace fs = std::filesystem;
using platform::Variant;
namespace engine_dispid = control::engine_dispid;

// Drives the engine control through its dispatch interface, as a host does, and checks what
// reaches the host's event sink. Start, Stop and State each send one dispatch call and unpack the
// long it returns. Codes pumps the pending notifications and then returns the sink's whole
// history, so the expected lists grow through a test instead of starting afresh. Settings of the
// site and of the module configuration are made before LoadFixture, which puts them to use. The
// parameterised fixture at the end repeats the failed start without a control window.
class EngineControlTest : public ControlsTest {
  protected:
    int32_t Start() { return Call(*engine, engine_dispid::kStartEngine).AsLong(); }
    int32_t Stop() { return Call(*engine, engine_dispid::kStopEngine).AsLong(); }
    // Long value 1 is the running state: 0 while stopped, 1 while running.
    int32_t State() {
        return Call(*engine, engine_dispid::kGetLongValue, {Variant::Long(1)}).AsLong();
    }
    // Pumping comes first because the codes are posted: one still waiting in the queue would
    // otherwise be missing from the list.
    std::vector<int32_t> Codes() {
        PumpAll();
        return engineSink.Codes();
    }
};

TEST_F(EngineControlTest, StartWithNoBirdFailsTheSameWayEachTime) {
    LoadFixture();
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(Start(), 0);
    // The second failed start adds its own 0 and 5 to the pair already recorded.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{0, 5, 0, 5}));
    // A stop right after a failed start changes nothing and posts nothing.
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{0, 5, 0, 5}));
    EXPECT_EQ(State(), 0);
}

TEST_F(EngineControlTest, StartTwiceRunsOnceAndStopPostsFour) {
    fixture::GoodModuleConfig config;
    // Two mono inputs and no stereo one give birds a and b an input each, 0 and 1.
    config.stereoInputs = 0;
    config.monoInputs = 2;
    LoadFixture(config);
    AddBird("a", 0);
    AddBird("b", 1);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Start(), 1);  // already running: nothing happens
    EXPECT_EQ(Codes(), std::vector<int32_t>{3});
    for (BirdInSite& bird : birds)
        EXPECT_TRUE(bird.sink.events.empty());
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Stop(), 0);
    // Two starts and two stops leave one 3 and one 4: the repeated calls return the current state
    // and post nothing.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{3, 4}));
}

TEST_F(EngineControlTest, ClosingTheControlWhileRunningStopsWithoutCodeFour) {
    fixture::GoodModuleConfig config;
    config.stereoInputs = 0;
    LoadFixture(config);
    BirdInSite& bird = AddBird("a", 0);
    ASSERT_EQ(Start(), 1);
    ASSERT_EQ(Codes(), std::vector<int32_t>{3});
    // One open stream before the close makes the count of 0 after it meaningful.
    ASSERT_EQ(fixture::FixtureProbe(modulePath).OpenStreamCount(), 1);
    auto object = engine.As<platform::OleObject>(platform::kIidOleObject);
    ASSERT_EQ(object->Close(), platform::kOk);
    // Asked of the engine object itself, since the control has just been closed.
    EXPECT_EQ(Engine().Engine().State(), 0);
    EXPECT_EQ(fixture::FixtureProbe(modulePath).OpenStreamCount(), 0);
    EXPECT_EQ(Engine().NotificationWindow(), platform::kNoWindow);
    EXPECT_EQ(Codes(), std::vector<int32_t>{3});
    EXPECT_FALSE(bird.Control().GetBird().IsRunning());
}

TEST_F(EngineControlTest, SaveAndLoadAnswerZeroAndTouchNoFile) {
    LoadFixture();
    const fs::path existing = root / "kept.becfg";
    { std::ofstream(existing) << "not a configuration"; }
    // Taken after the writer's block has ended and its stream is closed, so the test's own write
    // cannot move the time later.
    const auto before = fs::last_write_time(existing);
    const fs::path absent = root / "absent.becfg";
    for (const fs::path& path : {existing, absent}) {
        for (const platform::DispId id :
             {engine_dispid::kSaveConfiguration, engine_dispid::kLoadConfiguration}) {
            EXPECT_EQ(Call(*engine, id, {Variant::String(path.string())}), Variant::Short(0));
        }
    }
    EXPECT_FALSE(fs::exists(absent));
    EXPECT_EQ(fs::last_write_time(existing), before);
    // The content is compared as well, because a rewrite within the resolution of the file time
    // would leave the time equal.
    std::ifstream in(existing);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not a configuration");
}

TEST_F(EngineControlTest, TheSizeIsFixedAndDesignTimeShowsBitmap207) {
    // User mode off is how a site tells its control that it is being designed, not run.
    engineSite.userMode = false;
    engineSite.position = platform::Rect{0, 0, 32, 32};
    LoadFixture();
    auto object = engine.As<platform::OleObject>(platform::kIidOleObject);
    platform::Size extent;
    object->GetExtent(&extent);
    // Extents are in hundredths of a millimetre. At 96 pixels an inch, 67 * 2540 / 96 = 1772.7
    // gives 1773 and 33 * 2540 / 96 = 873.1 gives 873.
    EXPECT_EQ(extent, (platform::Size{1773, 873}));  // 67 x 33 pixels
    object->SetExtent(platform::Size{5000, 100});
    object->GetExtent(&extent);
    EXPECT_EQ(extent, (platform::Size{1773, 873}));
    QWidget* window = Engine().ControlWindow();
    ASSERT_NE(window, nullptr);
    // The site's rectangle of 32 x 32 is the size of bitmap 207, so the two images can be compared
    // pixel for pixel.
    EXPECT_TRUE(SamePixels(window->grab().toImage(), ModuleBitmap(207)));
}

TEST_F(EngineControlTest, AtRunTimeTheControlIsInvisible) {
    LoadFixture();
    uint32_t status = 0;
    engine.As<platform::OleObject>(platform::kIidOleObject)->GetMiscStatus(&status);
    // This differs from the bird control's 0x20191 below by 0x400 alone, the bit for invisible at
    // run time.
    EXPECT_EQ(status, 0x20591u);
    EXPECT_NE(status & platform::misc_status::kInvisibleAtRuntime, 0u);
    ASSERT_NE(Engine().ControlWindow(), nullptr);
    EXPECT_TRUE(Engine().ControlWindow()->isHidden());
    // The bird control, for comparison, is visible at run time.
    auto bird = MakeControl<control::CwbBirdCtrl>(control::kClsidWbBird);
    bird.As<platform::OleObject>(platform::kIidOleObject)->GetMiscStatus(&status);
    EXPECT_EQ(status, 0x20191u);
    EXPECT_EQ(status & platform::misc_status::kInvisibleAtRuntime, 0u);
}

// A host that activates the engine control without a window, or never activates it, still
// receives every engine code: the control's message window is its own from creation on.
class EngineWithoutWindowTest : public EngineControlTest,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(EngineWithoutWindowTest, CodesReachTheHost) {
    const bool windowless = GetParam();
    engineSite.windowless = windowless;
    // The second argument activates the control: true gives a windowless activation, false leaves
    // it never activated.
    LoadFixture({}, windowless);
    EXPECT_EQ(Engine().ControlWindow(), nullptr);
    EXPECT_EQ(Engine().IsInPlaceActive(), windowless);
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{0, 5}));
}

INSTANTIATE_TEST_SUITE_P(WindowlessOrNeverActivated, EngineWithoutWindowTest, ::testing::Bool());

}  // namespace
}  // namespace warblex::testing
