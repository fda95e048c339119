/*
 * Puts controls into test containers and drives them through their COM-style interfaces. Embed
 * joins a control to a TestSite, which answers its questions about window and user mode, and to a
 * RecordingSink, which stores its events; Call then works the control by dispatch id. The pump
 * functions deliver queued messages on the calling thread, so events that arrive through the queue
 * are seen only after pumping. ControlsTest builds on these: LoadFixture must run before AddBird
 * is given a device, because both share the process-wide module catalogue, and TearDown releases
 * the controls before it empties that catalogue.
 */
#include "control_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QDialog>

#include "control/resources.h"
#include "platform/thread.h"
#include "platform/window.h"

namespace warblex::testing {

TestSite::TestSite() {
    container.resize(400, 300);
    container.show();
    QApplication::processEvents();  // the container's window is exposed: paints reach it
}

platform::HResult TestSite::QueryInterface(const platform::Guid& iid, void** object) {
    // A successful query counts one reference for the caller, to be given back by Release. The
    // count starts at 1 and Release deletes nothing, so the site lives as long as its owner keeps
    // it.
    if (iid == platform::kIidUnknown || iid == platform::kIidClientSite) {
        *object = static_cast<platform::ClientSite*>(this);
        AddRef();
        return platform::kOk;
    }
    *object = nullptr;
    return platform::kNoInterface;
}

platform::HResult TestSite::GetAmbientProperty(platform::DispId id, platform::Variant* value) {
    // With offersUserMode false the site answers that it has no such property, which differs from
    // offering the property with the value 0.
    if (id != platform::kDispIdAmbientUserMode || !offersUserMode)
        return platform::kMemberNotFound;
    *value = platform::Variant::Long(userMode ? 1 : 0);
    return platform::kOk;
}

platform::HResult TestSite::GetWindowContext(platform::ContainerWindow* window,
                                             platform::Rect* rect) {
    *window = &container;
    *rect = position;
    return platform::kOk;
}

platform::HResult RecordingSink::QueryInterface(const platform::Guid& iid, void** object) {
    if (iid == platform::kIidUnknown || iid == platform::kIidDispatch) {
        *object = static_cast<platform::Dispatch*>(this);
        AddRef();
        return platform::kOk;
    }
    *object = nullptr;
    return platform::kNoInterface;
}

platform::HResult RecordingSink::Invoke(platform::DispId id, uint16_t flags,
                                        std::span<const platform::Variant> arguments,
                                        platform::Variant*, uint32_t*) {
    // EXPECT is used because this function returns a value, while a failing ASSERT needs a void
    // function to return from.
    EXPECT_EQ(flags, platform::invoke_flags::kMethod);
    EXPECT_EQ(arguments.size(), 1u);
    EXPECT_EQ(arguments[0].type(), platform::VarType::Long);
    const int32_t code = arguments[0].AsLong();
    // The event is stored before onEvent runs, so a callback that looks at events or Codes()
    // already finds the one it is handling.
    events.push_back(Event{id, code, platform::CurrentThreadId()});
    if (onEvent)
        onEvent(code);
    return platform::kOk;
}

std::vector<int32_t> RecordingSink::Codes() const {
    std::vector<int32_t> codes;
    for (const Event& event : events)
        codes.push_back(event.code);
    return codes;
}

// A failed ASSERT leaves only this function. The calling test carries on unless it checks for
// failures itself.
void Embed(platform::Dispatch& control, TestSite& site, RecordingSink& sink,
           const platform::Guid& eventIid, bool activate) {
    platform::ComPtr<platform::OleObject> object =
        platform::ComPtr<platform::Dispatch>::Share(&control).As<platform::OleObject>(
            platform::kIidOleObject);
    ASSERT_TRUE(object);
    // Site and sink are both attached before the verb runs, so activation has a container to ask
    // for its window and events fired during it are recorded.
    ASSERT_EQ(object->SetClientSite(&site), platform::kOk);
    platform::ComPtr<platform::ConnectionPointContainer> events =
        platform::ComPtr<platform::Dispatch>::Share(&control)
            .As<platform::ConnectionPointContainer>(platform::kIidConnectionPointContainer);
    ASSERT_TRUE(events);
    // The cookie is not kept, so nothing here disconnects the sink again. Site and sink must
    // outlive the control's use of them.
    uint32_t cookie = 0;
    ASSERT_EQ(events->Advise(eventIid, &sink, &cookie), platform::kOk);
    if (activate) {
        ASSERT_EQ(object->DoVerb(platform::verbs::kInPlaceActivate), platform::kOk);
    }
}

platform::Variant Call(platform::Dispatch& control, platform::DispId id,
                       std::vector<platform::Variant> arguments, platform::HResult* answer) {
    platform::Variant result;
    const platform::HResult got =
        control.Invoke(id, platform::invoke_flags::kMethod, arguments, &result, nullptr);
    // Without an answer pointer any result but kOk fails the test. A caller that expects a refusal
    // passes the pointer and judges the answer itself.
    if (answer != nullptr)
        *answer = got;
    else
        EXPECT_EQ(got, platform::kOk) << platform::ResultText(got);
    return result;
}

ModalDialogCloser::ModalDialogCloser() : timer_(new QTimer) {
    timer_->setInterval(5);
    // The blocked call's dialog runs its own event loop, and that loop still fires this timer.
    // Each tick closes at most the active modal dialog, so nested ones go one by one, innermost
    // first.
    QObject::connect(timer_, &QTimer::timeout, [this] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
            ++closed_;
        }
    });
    timer_->start();
}

ModalDialogCloser::~ModalDialogCloser() {
    // Deleting the timer also drops the connection, whose lambda holds this.
    delete timer_;
}

void PumpAll() {
    QApplication::processEvents();
    platform::Message message;
    while (platform::PeekMessage(message, platform::PeekMode::kRemove))
        platform::DispatchMessage(message);
    // Dispatched messages may have queued new work with Qt, so Qt gets a second turn.
    QApplication::processEvents();
}

bool PumpUntil(const std::function<bool()>& done) {
    // The condition is tested first, so one that already holds returns at once without pumping.
    // The 10000 ms limit applies to each wait and not to the total: a message every 9 s keeps the
    // loop going.
    while (!done()) {
        QApplication::processEvents();
        if (!platform::WaitMessage(10000))
            return false;
        PumpAll();
    }
    return true;
}

::testing::AssertionResult SamePixels(const QImage& a, const QImage& b) {
    // Equal sizes keep every pixel read below inside both images. Two null images are both 0 by 0
    // and count as the same.
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
        }
    }
    return ::testing::AssertionSuccess();
}

QImage ModuleBitmap(uint32_t id) {
    const platform::BinaryResource* bitmap = control::WarblexResources().Bitmap(id);
    QImage image;
    // An unknown id or data that is not a readable PNG gives a null image.
    if (bitmap != nullptr)
        image.loadFromData(bitmap->bytes.data(), static_cast<int>(bitmap->bytes.size()), "PNG");
    return image;
}

std::filesystem::path FreshTestRoot(const std::string& prefix) {
    // Needs a running test, since current_test_info() is null outside one. Prefix "wbcontrols" in
    // test T of process 4711 gives "wbcontrols-T-4711"; a second call with the same prefix in that
    // test empties the first folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        (prefix + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
         std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    return root;
}

}  // namespace warblex::testing

#include "birds/bird_settings.h"
#include "control/control_widget.h"
#include "control/type_library.h"
#include "iomodule/io_module_catalogue.h"

namespace warblex::testing {

void ControlsTest::SetUp() {
    root = FreshTestRoot("wbcontrols");
}

void ControlsTest::TearDown() {
    // Bird settings can point at a module and device of the catalogue, so the controls go before
    // UnloadAll. The folders they were given go last.
    for (BirdInSite& bird : birds)
        bird.control.Reset();
    engine.Reset();
    IoModuleCatalogue::Instance().UnloadAll();
    std::filesystem::remove_all(root);
}

void ControlsTest::LoadFixture(const fixture::GoodModuleConfig& config, bool activateEngine) {
    modulePath = folder.InstallGood(config);
    IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
    // Modules left by an earlier test are dropped first, so the count is 1 and ModuleAt(0) is the
    // fixture's module.
    catalogue.UnloadAll();
    catalogue.LoadFrom(folder.Base());
    ASSERT_EQ(catalogue.ModuleCount(), 1);
    engine = MakeControl<control::CwbBirdEngineCtrl>(control::kClsidWbBirdEngine);
    ASSERT_TRUE(engine);
    // With activateEngine false the site and sink are still attached; only the activation verb is
    // left out.
    Embed(*engine, engineSite, engineSink, control::kIidDwbBirdEngineEvents, activateEngine);
}

ControlsTest::BirdInSite& ControlsTest::AddBird(const std::string& name, int monoDevice) {
    // A deque does not move its elements when it grows at the end, so this reference, and the site
    // and sink addresses given to the control, stay valid as more birds are added.
    BirdInSite& bird = birds.emplace_back();
    bird.control = MakeControl<control::CwbBirdCtrl>(control::kClsidWbBird);
    Embed(*bird.control, bird.site, bird.sink, control::kIidDwbBirdEvents);
    Paint(bird);
    const auto temp = root / (name + "-temp");
    const auto completed = root / (name + "-completed");
    std::filesystem::create_directories(temp);
    std::filesystem::create_directories(completed);
    Call(*bird.control, control::bird_dispid::kSetStringValue,
         {platform::Variant::Long(StringValueId::Name), platform::Variant::String(name)});
    Call(*bird.control, control::bird_dispid::kSetStringValue,
         {platform::Variant::Long(StringValueId::TempPath),
          platform::Variant::String(temp.string())});
    Call(*bird.control, control::bird_dispid::kSetStringValue,
         {platform::Variant::Long(StringValueId::CompletedPath),
          platform::Variant::String(completed.string())});
    Call(*bird.control, control::bird_dispid::kSetLongValue,
         {platform::Variant::Long(LongValueId::Mode), platform::Variant::Long(BirdMode::Active)});
    // The input is set on the bird object directly, module before device, because the device comes
    // from that module. A negative number leaves the input as it was.
    if (monoDevice >= 0) {
        IoModule* module = IoModuleCatalogue::Instance().ModuleAt(0);
        DeviceSelection& input = bird.Control().GetBird().Settings().Input();
        input.SetModule(module);
        input.SetDevice(module->InputDeviceAt(monoDevice));
    }
    return bird;
}

void ControlsTest::RecordShortFiles(BirdInSite& bird, int32_t cutOffMs) {
    const std::pair<int32_t, int32_t> values[] = {{LongValueId::PeakThreshold, 1},
                                                  {LongValueId::PeakComparator, 1},
                                                  {LongValueId::RecordingCutOff, cutOffMs},
                                                  {LongValueId::HighPassFilter, 0}};
    for (const auto& [id, value] : values)
        Call(*bird.control, control::bird_dispid::kSetLongValue,
             {platform::Variant::Long(id), platform::Variant::Long(value)});
}

void ControlsTest::Paint(BirdInSite& bird) {
    // repaint() paints before it returns, where update() would only queue it. Without a window
    // nothing happens.
    if (QWidget* window = bird.Control().ControlWindow())
        window->repaint();
}

}  // namespace warblex::testing
