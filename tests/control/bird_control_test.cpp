// The bird control in a container: drawing at run time and at design time, its panel, its
// notifications and what happens to the panel when the window goes while the engine runs.
#include <gtest/gtest.h>

#include <QImage>

#include "birds/bird_registry.h"
#include "control/control_widget.h"
#include "control/resources.h"
#include "control/type_library.h"
#include "control_fixture.h"
#include "pages/bird_panel.h"

namespace warblex::testing {
namespace {

using platform::Variant;

platform::ComPtr<platform::OleObject> ObjectOf(const platform::ComPtr<platform::Dispatch>& d) {
    return d.As<platform::OleObject>(platform::kIidOleObject);
}

TEST(BirdControlDrawingTest, DesignTimeShowsBitmapOneAndNoPanelUntilTheContainerRuns) {
    TestSite site;
    site.userMode = false;
    site.position = platform::Rect{0, 0, 72, 33};  // the bitmap's own size: pixels compare 1:1
    RecordingSink sink;
    auto bird = MakeControl<control::CwbBirdCtrl>(control::kClsidWbBird);
    Embed(*bird, site, sink, control::kIidDwbBirdEvents);
    auto& ctrl = ControlOf<control::CwbBirdCtrl>(bird);
    QWidget* window = ctrl.ControlWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(
        SamePixels(window->grab().toImage(), ModuleBitmap(control::resource_id::kBirdBitmap)));
    EXPECT_EQ(ctrl.Panel(), nullptr);
    EXPECT_TRUE(window->findChildren<pages::CwbBirdPanel*>().isEmpty());
    EXPECT_EQ(ctrl.GetBird().Panel(), nullptr);

    // The container goes to run time: the next paint makes the panel, filling the control.
    site.userMode = true;
    ObjectOf(bird)->OnAmbientPropertyChange(platform::kDispIdAmbientUserMode);
    window->repaint();
    ASSERT_NE(ctrl.Panel(), nullptr);
    EXPECT_EQ(ctrl.Panel()->parentWidget(), window);
    EXPECT_EQ(ctrl.Panel()->geometry(), window->rect());
    EXPECT_EQ(ctrl.GetBird().Panel(), ctrl.Panel());
    // And back to design time: the bitmap again, the panel out of sight.
    site.userMode = false;
    ObjectOf(bird)->OnAmbientPropertyChange(platform::kDispIdAmbientUserMode);
    window->repaint();
    EXPECT_TRUE(ctrl.Panel()->isHidden());
    EXPECT_TRUE(
        SamePixels(window->grab().toImage(), ModuleBitmap(control::resource_id::kBirdBitmap)));
}

TEST(BirdControlDrawingTest, AContainerThatDoesNotTellItsModeIsTakenForRunTime) {
    TestSite site;
    site.offersUserMode = false;
    RecordingSink sink;
    auto bird = MakeControl<control::CwbBirdCtrl>(control::kClsidWbBird);
    Embed(*bird, site, sink, control::kIidDwbBirdEvents);
    auto& ctrl = ControlOf<control::CwbBirdCtrl>(bird);
    EXPECT_TRUE(ctrl.AmbientUserMode());
    ctrl.ControlWindow()->repaint();
    EXPECT_NE(ctrl.Panel(), nullptr);
}

TEST(BirdControlDrawingTest, ThePanelFollowsTheNameAndTheSizeAtOnce) {
    TestSite site;
    RecordingSink sink;
    auto bird = MakeControl<control::CwbBirdCtrl>(control::kClsidWbBird);
    Call(*bird, control::bird_dispid::kSetStringValue,
         {Variant::Long(5), Variant::String("Robin")});
    Embed(*bird, site, sink, control::kIidDwbBirdEvents);
    auto& ctrl = ControlOf<control::CwbBirdCtrl>(bird);
    ctrl.ControlWindow()->repaint();
    ASSERT_NE(ctrl.Panel(), nullptr);
    EXPECT_EQ(ctrl.Panel()->BirdName(), "Robin");  // the name it had when the panel was made
    Call(*bird, control::bird_dispid::kSetStringValue, {Variant::Long(5), Variant::String("Wren")});
    EXPECT_EQ(ctrl.Panel()->BirdName(), "Wren");  // no paint, no event loop in between
    ASSERT_EQ(ObjectOf(bird)->SetObjectRects(platform::Rect{5, 5, 305, 185}), platform::kOk);
    EXPECT_EQ(ctrl.ControlWindow()->geometry(), QRect(5, 5, 300, 180));
    EXPECT_EQ(ctrl.Panel()->geometry(), QRect(0, 0, 300, 180));
}

TEST(BirdControlNotificationTest, LightsFollowFirstAndOnlyAShownControlHearsItsBird) {
    TestSite site;
    RecordingSink sink;
    auto bird = MakeControl<control::CwbBirdCtrl>(control::kClsidWbBird);
    auto& ctrl = ControlOf<control::CwbBirdCtrl>(bird);
    Embed(*bird, site, sink, control::kIidDwbBirdEvents, false);
    // Not shown in place yet: no window, the code is lost.
    ctrl.GetBird().PostBirdEvent(BirdEvent::ClippingDetected);
    PumpAll();
    EXPECT_TRUE(sink.events.empty());

    ASSERT_EQ(ObjectOf(bird)->DoVerb(platform::verbs::kInPlaceActivate), platform::kOk);
    ctrl.ControlWindow()->repaint();
    pages::CwbBirdPanel* panel = ctrl.Panel();
    ASSERT_NE(panel, nullptr);
    // What the panel showed when each event reached the sink.
    std::vector<std::string> seen;
    sink.onEvent = [&](int32_t code) {
        seen.push_back(std::to_string(code) +
                       (panel->RecordingLight().Column() == 0 ? " lit" : " dim") +
                       (panel->ClipLight().Flashing() ? " clip" : ""));
    };
    for (BirdEvent code : {BirdEvent::RecordingStarted, BirdEvent::RecordingStopped,
                           BirdEvent::ClippingDetected, BirdEvent::SoundCompleted})
        ctrl.GetBird().PostBirdEvent(code);
    PumpAll();
    EXPECT_EQ(seen, (std::vector<std::string>{"2 lit", "3 dim", "7 dim clip", "6 dim clip"}));
    for (const RecordingSink::Event& event : sink.events)
        EXPECT_EQ(event.id, control::kNotificationDispId);

    // Once the window is gone, codes are lost again.
    ASSERT_EQ(ObjectOf(bird)->InPlaceDeactivate(), platform::kOk);
    EXPECT_EQ(ctrl.NotificationWindow(), platform::kNoWindow);
    ctrl.GetBird().PostBirdEvent(BirdEvent::RecordingStarted);
    PumpAll();
    EXPECT_EQ(sink.events.size(), 4u);
}

class BirdControlEngineTest : public ControlsTest {};

TEST_F(BirdControlEngineTest, ThePanelOutlivesWindowsThatGoWhileTheEngineRuns) {
    fixture::GoodModuleConfig config;
    config.stereoInputs = 0;
    LoadFixture(config);
    BirdInSite& bird = AddBird("robin", 0);
    RecordShortFiles(bird, 20);
    ASSERT_EQ(Call(*engine, control::engine_dispid::kStartEngine), Variant::Long(1));
    ASSERT_TRUE(PumpUntil([&] { return bird.sink.events.size() >= 2; }));
    pages::CwbBirdPanel* panel = bird.Control().Panel();
    ASSERT_NE(panel, nullptr);

    // The control leaves in-place activation while its recorder draws into the panel.
    ASSERT_EQ(ObjectOf(bird.control)->InPlaceDeactivate(), platform::kOk);
    EXPECT_EQ(bird.Control().Panel(), panel);
    EXPECT_EQ(panel->parentWidget(), nullptr);
    EXPECT_EQ(bird.Control().StatusLines(), nullptr);  // no window: status lines are dropped
    const size_t heard = bird.sink.events.size();
    PumpAll();
    // Back in place: the same panel, and the codes come again.
    ASSERT_EQ(ObjectOf(bird.control)->DoVerb(platform::verbs::kShow), platform::kOk);
    Paint(bird);
    EXPECT_EQ(panel->parentWidget(), bird.Control().ControlWindow());
    EXPECT_FALSE(panel->isHidden());
    ASSERT_TRUE(PumpUntil([&] { return bird.sink.events.size() >= heard + 2; }));

    // The container deletes its widget, and the control's window with it.
    delete bird.Control().ControlWindow();
    EXPECT_EQ(bird.Control().ControlWindow(), nullptr);
    EXPECT_EQ(bird.Control().Panel(), panel);
    EXPECT_EQ(bird.Control().NotificationWindow(), platform::kNoWindow);
    ASSERT_EQ(Call(*engine, control::engine_dispid::kStopEngine), Variant::Long(0));
    PumpAll();
}

TEST_F(BirdControlEngineTest, ABirdControlReleasedWhileTheEngineRunsLeavesTheOthersRunning) {
    fixture::GoodModuleConfig config;
    config.stereoInputs = 0;
    config.monoInputs = 2;
    LoadFixture(config);
    BirdInSite& going = AddBird("going", 0);
    BirdInSite& staying = AddBird("staying", 1);
    RecordShortFiles(going, 20);
    RecordShortFiles(staying, 20);
    ASSERT_EQ(Call(*engine, control::engine_dispid::kStartEngine), Variant::Long(1));
    ASSERT_TRUE(PumpUntil([&] { return going.sink.events.size() >= 2; }));
    going.control.Reset();
    EXPECT_EQ(BirdRegistry::Instance().ListAll().size(), 1u);
    const size_t heard = staying.sink.events.size();
    ASSERT_TRUE(PumpUntil([&] { return staying.sink.events.size() >= heard + 4; }));
    ASSERT_EQ(Call(*engine, control::engine_dispid::kStopEngine), Variant::Long(0));
}

}  // namespace
}  // namespace warblex::testing
