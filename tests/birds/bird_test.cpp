/*
 * Checks how birds register themselves and how a set on a bird reaches the objects linked to it.
 * The registry tests follow construction and destruction, and filter the list down to their own
 * birds because it is shared by the whole process. The other tests attach a fake panel, a fake
 * control or a stream without a module and then compare the recorded calls, status lines or posted
 * codes. Many make the same call before the link exists, to show that it is then quietly dropped.
 * Completion codes are posted as messages, so they have to be pumped before they are read.
 */
#include "birds/bird.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "birds/bird_registry.h"
#include "fake_links.h"
#include "iomodule/format_matching.h"
#include "iomodule/io_stream.h"

namespace warblex {
namespace {

using testing::FakeBirdControl;
using testing::FakePanel;
using testing::MessageLog;
using testing::PumpPending;

// A stream that belongs to no module: enough to make a bird "running"; its operations answer
// IoFailed without calling anything.
std::unique_ptr<IoStream> StreamWithoutModule() {
    auto info = std::make_unique<IoDeviceInfo>();
    return std::make_unique<IoStream>(nullptr, *info, IoDirectionInput, EmptyFormatSelection());
}

// The birds of `wanted` that the registry lists, in its order (other tests' birds are ignored).
std::vector<Bird*> Listed(const std::vector<Bird*>& listed, const std::vector<Bird*>& wanted) {
    std::vector<Bird*> ours;
    for (Bird* bird : listed) {
        // Walks the registry's list and not `wanted`, so a wrong order or a duplicate in the
        // registry stays visible to the comparison.
        if (std::find(wanted.begin(), wanted.end(), bird) != wanted.end())
            ours.push_back(bird);
    }
    return ours;
}

TEST(BirdRegistryTest, BirdsRegisterForTheirWholeLife) {
    BirdRegistry& registry = BirdRegistry::Instance();
    auto a = std::make_unique<Bird>();
    Bird b;
    auto c = std::make_unique<Bird>();
    // Taken as a number while the bird is alive, because the pointer value itself must not be used
    // once reset() has destroyed it.
    const auto cAddress = reinterpret_cast<uintptr_t>(c.get());
    EXPECT_EQ(Listed(registry.ListAll(), {a.get(), &b, c.get()}),
              (std::vector<Bird*>{a.get(), &b, c.get()}));
    c.reset();
    for (Bird* listed : registry.ListAll()) {
        EXPECT_NE(reinterpret_cast<uintptr_t>(listed), cAddress);
    }
    EXPECT_EQ(Listed(registry.ListAll(), {a.get(), &b}), (std::vector<Bird*>{a.get(), &b}));
    // A refused Add must leave one entry, since a second would make the bird appear twice in the
    // lists below.
    EXPECT_FALSE(registry.Add(&b));  // already listed
    EXPECT_FALSE(registry.Add(nullptr));
    // Taking a living bird off the list does not harm it; it can be added again, as happens below.
    registry.Remove(&b);
    registry.Remove(&b);  // not listed any more: nothing happens
    EXPECT_EQ(Listed(registry.ListAll(), {a.get(), &b}), (std::vector<Bird*>{a.get()}));
    EXPECT_TRUE(registry.Add(&b));
    EXPECT_EQ(Listed(registry.ListAll(), {a.get(), &b}), (std::vector<Bird*>{a.get(), &b}));
    a.reset();
    EXPECT_EQ(Listed(registry.ListAll(), {&b}), (std::vector<Bird*>{&b}));
}

TEST(BirdRegistryTest, ListActiveTakesActiveBirdsInRegistrationOrder) {
    // Constructors run in declaration order, which makes this the registration order that the
    // expected list follows.
    Bird idle, activeMonitor, slave, active;
    activeMonitor.SetLongValue(LongValueId::Mode, BirdMode::Active | BirdMode::MonitorOnly);
    slave.SetLongValue(LongValueId::Mode, BirdMode::Slave);
    active.SetLongValue(LongValueId::Mode, BirdMode::Active);
    std::vector<Bird*> list{&idle};  // emptied first
    BirdRegistry::Instance().ListActive(list);
    // activeMonitor is listed although its mode also holds MonitorOnly, so the Active flag is
    // tested on its own and not the whole mode. A slave without that flag is left out.
    EXPECT_EQ(Listed(list, {&idle, &activeMonitor, &slave, &active}),
              (std::vector<Bird*>{&activeMonitor, &active}));
    EXPECT_EQ(std::count(list.begin(), list.end(), &idle), 0);
}

TEST(BirdRegistryTest, SetStringValueOnAllReachesActiveAndIdleBirds) {
    Bird idle, active;
    FakePanel panel;
    active.SetPanel(&panel);
    active.SetLongValue(LongValueId::Mode, BirdMode::Active);
    // The temp path causes no panel call, which is why the panel records only the name.
    BirdRegistry::Instance().SetStringValueOnAll(StringValueId::TempPath, "/shared/tmp");
    BirdRegistry::Instance().SetStringValueOnAll(StringValueId::Name, "Flock");
    for (Bird* bird : {&idle, &active}) {
        EXPECT_EQ(bird->TempPath(), "/shared/tmp");
        EXPECT_EQ(bird->Name(), "Flock");
    }
    // It goes through the bird's own set, live effects included.
    EXPECT_EQ(panel.calls, std::vector<std::string>{"name Flock"});
}

TEST(BirdTest, LongSetsHaveTheirLiveEffectsWhileRunning) {
    struct Case {
        const char* what;
        bool running;
        int32_t mode;
        int32_t id;
        int32_t value;
        std::vector<std::string> panelCalls;
    };
    // Each expected call follows from the values preset in the loop: visualization 2, recording
    // display 3, monitoring display 0. With mode 0 the recording display counts, so setting
    // visualization to 1 gives "show 3 1". With MonitorOnly the monitoring display counts, and
    // visualization 0 gives "show 0 0". Stopped birds and values without a live effect expect no
    // call.
    const Case cases[] = {
        {"monitoring display", true, 0, LongValueId::DisplayWhenMonitoring, 3, {"show 3 2"}},
        {"recording display", true, 0, LongValueId::DisplayWhenRecording, 2, {"show 2 2"}},
        {"visualization", true, 0, LongValueId::Visualization, 1, {"show 3 1"}},
        {"visualization, monitor only",
         true,
         BirdMode::MonitorOnly,
         LongValueId::Visualization,
         0,
         {"show 0 0"}},
        {"samples per pixel", true, 0, LongValueId::SamplesPerPixel, 800, {"forward 15 800"}},
        {"no effect", true, 0, LongValueId::PeakThreshold, 5, {}},
        {"stopped: display", false, 0, LongValueId::DisplayWhenRecording, 2, {}},
        {"stopped: visualization", false, 0, LongValueId::Visualization, 1, {}},
        {"stopped: samples per pixel", false, 0, LongValueId::SamplesPerPixel, 9, {}},
    };
    for (const Case& c : cases) {
        Bird bird;
        FakePanel panel;
        // Set up through the settings, so the panel sees nothing of it.
        bird.Settings().SetLongValue(LongValueId::Visualization, 2);
        bird.Settings().SetLongValue(LongValueId::DisplayWhenRecording, 3);
        bird.Settings().SetLongValue(LongValueId::DisplayWhenMonitoring, 0);
        bird.Settings().WriteModeDirectly(c.mode);
        auto stream = StreamWithoutModule();
        // A bird counts as running once it holds an input stream, and this stream needs no module
        // for that.
        if (c.running)
            bird.SetRunning(stream.get());
        // Attached just before the set under test, so the recorded calls come from that set alone.
        bird.SetPanel(&panel);
        bird.SetLongValue(c.id, c.value);
        EXPECT_EQ(panel.calls, c.panelCalls) << c.what;
        EXPECT_EQ(bird.GetLongValue(c.id), c.value) << c.what;  // stored in every case

        // Without a panel the same set only stores.
        Bird lone;
        if (c.running)
            lone.SetRunning(stream.get());
        lone.SetLongValue(c.id, c.value);
        EXPECT_EQ(lone.GetLongValue(c.id), c.value) << c.what;
    }
}

TEST(BirdTest, TheNameReachesThePanel) {
    Bird bird;
    bird.SetStringValue(StringValueId::Name, "before the panel");
    FakePanel panel;
    // Attaching a panel does not replay the name set earlier; only "Robin" is recorded.
    bird.SetPanel(&panel);
    bird.SetStringValue(StringValueId::Name, "Robin");
    bird.SetStringValue(StringValueId::TempPath, "/t");
    EXPECT_EQ(panel.calls, std::vector<std::string>{"name Robin"});
    EXPECT_EQ(bird.Name(), "Robin");
}

TEST(BirdTest, DisplaysFollowTheModeAndVisualization) {
    struct Case {
        int32_t mode;
        bool on;
        std::vector<std::string> panelCalls;
    };
    // Monitoring display is 1 and recording display 3, so the first number shows which one the
    // mode chose: 3 for mode 0, and 1 with MonitorOnly. Switching off sends "show 0 0" whatever is
    // stored and forwards no samples per pixel.
    const Case cases[] = {
        {0, true, {"show 3 2", "forward 15 640"}},
        {BirdMode::MonitorOnly | BirdMode::Active, true, {"show 1 2", "forward 15 640"}},
        {0, false, {"show 0 0"}},
    };
    for (const Case& c : cases) {
        Bird bird;
        bird.SetLongValue(LongValueId::Mode, c.mode);
        bird.SetLongValue(LongValueId::DisplayWhenMonitoring, 1);
        bird.SetLongValue(LongValueId::DisplayWhenRecording, 3);
        bird.SetLongValue(LongValueId::Visualization, 2);
        bird.SetLongValue(LongValueId::SamplesPerPixel, 640);
        bird.ShowDisplays(c.on);  // no panel yet: nothing
        FakePanel panel;
        bird.SetPanel(&panel);
        bird.ShowDisplays(c.on);
        EXPECT_EQ(panel.calls, c.panelCalls) << c.mode << c.on;
    }
    Bird bird;
    FakePanel panel;
    // Without a panel this call has no effect and is not made up for later, so exactly one "show 4
    // 0" is expected.
    bird.ShowStatusView();
    bird.SetPanel(&panel);
    bird.ShowStatusView();
    EXPECT_EQ(panel.calls, std::vector<std::string>{"show 4 0"});
}

TEST(BirdTest, StatusLinesNeedAControlWithAWindow) {
    Bird bird;
    bird.AddStatus("lost", true);  // no control
    bird.ClearStatus();
    FakeBirdControl control;
    // A control alone is not enough: while it offers no status lines, both adding and clearing are
    // dropped.
    control.hasStatusLines = false;
    bird.SetControl(&control);
    bird.AddStatus("lost too", true);
    bird.ClearStatus();
    EXPECT_TRUE(control.status.lines.empty());
    EXPECT_EQ(control.status.clears, 0);

    control.hasStatusLines = true;
    bird.AddStatus("Beginning initialization sequence...", true);
    bird.AddStatus("starting input: ", false);
    bird.AddStatus("ok", true);
    // The flag decides whether "\r\n" is appended. "starting input: " is added with false and
    // stays open, so "ok" completes the same visible line.
    EXPECT_EQ(control.status.lines,
              (std::vector<std::string>{"Beginning initialization sequence...\r\n",
                                        "starting input: ", "ok\r\n"}));
    bird.ClearStatus();
    EXPECT_TRUE(control.status.lines.empty());
    // Only the last clear counts; the two earlier ones came while no status lines were available.
    EXPECT_EQ(control.status.clears, 1);
    EXPECT_EQ(bird.Control(), &control);
}

TEST(BirdTest, TheDisplayLinkComesFromThePanel) {
    Bird bird;
    EXPECT_EQ(bird.GetDisplayLink(), nullptr);
    FakePanel panel;
    int anything = 0;
    // The link is only compared and never dereferenced, so the address of any object will do.
    panel.displayLink = reinterpret_cast<DisplayLink*>(&anything);
    bird.SetPanel(&panel);
    EXPECT_EQ(bird.GetDisplayLink(), panel.displayLink);
    // The link is asked of the current panel each time and not remembered, so it is null again
    // once the panel is gone.
    bird.SetPanel(nullptr);
    EXPECT_EQ(bird.GetDisplayLink(), nullptr);
}

// Counts detach notices, which lets the test tell a single notice from none or a repeated one.
class CountingListener : public SettingsListener {
  public:
    void OnDetach(SettingsStore&) override { ++detached; }
    int detached = 0;
};

TEST(BirdTest, StopRunningForgetsTheStreamAndTheListeners) {
    Bird bird;
    auto stream = StreamWithoutModule();
    CountingListener recorder;
    bird.Settings().AttachListener(&recorder);
    bird.SetRunning(stream.get());
    EXPECT_TRUE(bird.IsRunning());
    EXPECT_EQ(bird.InputStream(), stream.get());
    bird.SetFloatValue(FloatValueId::InputGain, 0.5f);  // the stream refuses; the value stays
    EXPECT_EQ(bird.GetFloatValue(FloatValueId::InputGain), 0.5f);
    // Must drop the stream and empty the listener list, telling each listener as it goes. Both
    // stream and recorder are locals declared after the bird and so are destroyed before it.
    bird.StopRunning();
    EXPECT_FALSE(bird.IsRunning());
    EXPECT_EQ(recorder.detached, 1);
    EXPECT_EQ(bird.Settings().FirstListener(), nullptr);
}

TEST(BirdTest, TriggerSoundWithoutAPlayableOutputReportsCompletionAtOnce) {
    platform::Thread([] {
        MessageLog window;
        FakeBirdControl control;
        control.window = window.window;
        Bird bird;
        bird.TriggerSound();  // no control yet: the code is lost
        bird.SetControl(&control);
        bird.TriggerSound();  // no output stream
        auto refusing = StreamWithoutModule();
        // A stream is present this time, but it belongs to no module and cannot play, so the bird
        // has to report the end itself.
        bird.SetOutputStream(refusing.get());
        bird.TriggerSound();  // Trigger answers non-zero
        PumpPending();
        // Three triggers give two codes: the one made before the control was set had no window to
        // go to.
        EXPECT_EQ(window.Codes(BirdEventMessage()), (std::vector<int32_t>{6, 6}));
    }).Join();
}

}  // namespace
}  // namespace warblex
