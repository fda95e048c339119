#pragma once

#include <gtest/gtest.h>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "control/bird_ctrl.h"
#include "control/bird_engine_ctrl.h"
#include "control/class_ids.h"
#include "control/module.h"
#include "platform/dispatch.h"
#include "platform/event_sinks.h"
#include "platform/ole_control.h"

namespace warblex::testing {

// A container for one control: a widget to be shown in, the ambient user mode, and whether it
// accepts windowless controls. Lives on the test's stack; its references are only counted.
class TestSite final : public platform::ClientSite {
  public:
    TestSite();

    platform::HResult QueryInterface(const platform::Guid& iid, void** object) override;
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }
    platform::HResult GetAmbientProperty(platform::DispId id, platform::Variant* value) override;
    platform::HResult GetWindowContext(platform::ContainerWindow* window,
                                       platform::Rect* position) override;
    bool CanWindowlessActivate() override { return windowless; }
    void InvalidateRect(const platform::Rect&) override { ++invalidations; }

    QWidget container;
    bool userMode = true;
    bool offersUserMode = true;
    bool windowless = false;
    platform::Rect position{10, 10, 210, 130};
    int invalidations = 0;
    uint32_t references = 1;
};

// An event sink that records each event with the thread it came on, and may act on it.
class RecordingSink final : public platform::Dispatch {
  public:
    struct Event {
        platform::DispId id;
        int32_t code;
        uint64_t threadId;
    };

    platform::HResult QueryInterface(const platform::Guid& iid, void** object) override;
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }
    const platform::TypeDescription* GetTypeInfo() override { return nullptr; }
    platform::HResult GetIdOfName(std::string_view, platform::DispId*) override {
        return platform::kUnknownName;
    }
    platform::HResult Invoke(platform::DispId id, uint16_t flags,
                             std::span<const platform::Variant> arguments, platform::Variant*,
                             uint32_t*) override;

    std::vector<int32_t> Codes() const;

    std::vector<Event> events;
    std::function<void(int32_t code)> onEvent;
    uint32_t references = 1;
};

// Makes a control of the module through its class factory, as the registry's creation does.
template <typename Control>
platform::ComPtr<platform::Dispatch> MakeControl(const platform::Guid& clsid) {
    platform::ComPtr<platform::ClassFactory> factory;
    control::GetModuleClassObject(&clsid, &platform::kIidClassFactory, factory.Receive());
    platform::ComPtr<platform::Dispatch> control;
    if (factory)
        factory->CreateInstance(nullptr, platform::kIidDispatch, control.Receive());
    return control;
}

// The control behind a dispatch pointer made by MakeControl.
template <typename Control>
Control& ControlOf(const platform::ComPtr<platform::Dispatch>& dispatch) {
    return *static_cast<Control*>(static_cast<control::OleControl*>(dispatch.get()));
}

// Sets the site, attaches the sink to the control's event interface and activates it in place.
void Embed(platform::Dispatch& control, TestSite& site, RecordingSink& sink,
           const platform::Guid& eventIid, bool activate = true);

// Calls a member through Invoke as a method; the result, and the answer in *answer.
platform::Variant Call(platform::Dispatch& control, platform::DispId id,
                       std::vector<platform::Variant> arguments = {},
                       platform::HResult* answer = nullptr);

// While it lives, every modal dialog that opens is closed again at once (as Cancel), so that a
// call that opens one returns.
class ModalDialogCloser {
  public:
    ModalDialogCloser();
    ~ModalDialogCloser();
    ModalDialogCloser(const ModalDialogCloser&) = delete;
    ModalDialogCloser& operator=(const ModalDialogCloser&) = delete;
    int Closed() const { return closed_; }

  private:
    QTimer* timer_;
    int closed_ = 0;
};

// Delivers what the calling thread's message queue holds, and what Qt has queued.
void PumpAll();
// Pumps until `done` holds; false when nothing arrives for 10 s.
bool PumpUntil(const std::function<bool()>& done);

// Whether two pictures have the same size and the same colour at every pixel, whatever their
// formats (compared pixel by pixel: converting a format would start Qt's pooled threads).
::testing::AssertionResult SamePixels(const QImage& a, const QImage& b);
// A bitmap of the module, decoded.
QImage ModuleBitmap(uint32_t id);

// A fresh folder for the running test, unique to this process.
std::filesystem::path FreshTestRoot(const std::string& prefix);

}  // namespace warblex::testing

#include <gtest/gtest.h>
#include <deque>

#include "fixture_config.h"

namespace warblex::testing {

// An engine control and bird controls in test containers, with the good fixture IO module as
// the process's only module.
class ControlsTest : public ::testing::Test {
  protected:
    struct BirdInSite {
        TestSite site;
        RecordingSink sink;
        platform::ComPtr<platform::Dispatch> control;
        control::CwbBirdCtrl& Control() { return ControlOf<control::CwbBirdCtrl>(control); }
    };

    void SetUp() override;
    void TearDown() override;

    // Installs the fixture module with `config` and makes the engine control, embedded (or
    // not) in its own site with a sink attached.
    void LoadFixture(const fixture::GoodModuleConfig& config = {}, bool activateEngine = true);
    control::CwbBirdEngineCtrl& Engine() { return ControlOf<control::CwbBirdEngineCtrl>(engine); }
    // A bird control shown at run time (painted once, so it has its panel), active, with its
    // folders, listening to mono device `monoDevice` of the fixture (none when negative).
    BirdInSite& AddBird(const std::string& name, int monoDevice);
    // Every sample a peak, files cut after `cutOffMs`, set through the dispatch interface.
    void RecordShortFiles(BirdInSite& bird, int32_t cutOffMs);
    // Paints the bird control's window now.
    static void Paint(BirdInSite& bird);

    std::filesystem::path root;
    fixture::ModuleFolder folder;
    std::string modulePath;
    TestSite engineSite;
    RecordingSink engineSink;
    std::deque<BirdInSite> birds;
    platform::ComPtr<platform::Dispatch> engine;
};

}  // namespace warblex::testing
