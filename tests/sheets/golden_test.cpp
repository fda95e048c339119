// Every page as drawn on the offscreen platform, against pictures looked at once.
#include <QWidget>
#include <functional>
#include <memory>

#include "iomodule/io_module.h"
#include "sheets/configuration_sheets.h"
#include "sheets/displays_page.h"
#include "sheets/file_io_paths_page.h"
#include "sheets/ident_and_mode_page.h"
#include "sheets/input_device_page.h"
#include "sheets/output_device_page.h"
#include "sheets/peak_detection_page.h"
#include "tests/sheets/page_fixture.h"

namespace warblex::testing {
namespace {

// Draws the six configuration pages one by one, then the whole sheet, for one fixed bird, and
// compares each picture with a stored one. SetUp fills the bird first, because the pages take what
// they show from its settings and from the catalogue. The first test builds and shows the pages
// itself. The second goes through ConfigurationSheets and takes its picture in a callback while
// the sheet is open.
class GoldenTest : public PageTest {
  protected:
    void SetUp() override {
        LoadModules();
        // Fixed texts, so that the pictures do not depend on a new identity.
        bird.SetStringValue(StringValueId::Identity, "6F9619FF-8B86-D011-B42D-00C04FC964FF");
        bird.SetStringValue(StringValueId::Name, "Robin");
        bird.SetLongValue(LongValueId::PreBufferSamples, 44100);
        bird.Settings().WriteModeDirectly(BirdMode::Active | BirdMode::Slave);
        master.SetStringValue(StringValueId::Identity, "MASTER");
        master.SetStringValue(StringValueId::Name, "Jay");
        // Equal to the master's Identity, which is how the mode page finds the row to select. With
        // Slave set as well, the master list is drawn enabled with Jay chosen.
        bird.SetStringValue(StringValueId::MasterIdentity, "MASTER");
        IoModule* module = catalogue.ModuleAt(0);
        // Fatal on purpose: the lines below dereference module, and a fatal failure in SetUp also
        // keeps the test body from running.
        ASSERT_NE(module, nullptr);
        bird.Settings().Input().SetModule(module);
        bird.Settings().Input().SetDevice(module->InputDeviceAt(0));
        bird.Settings().Input().channel = 1;
        bird.Settings().Output().SetModule(module);
        bird.Settings().Output().SetDevice(module->OutputDeviceAt(0));
        bird.SetStringValue(StringValueId::OutputFilePath, "/birds/songs/robin.wav");
        bird.SetLongValue(LongValueId::OutputVolume, -2500);
        bird.SetStringValue(StringValueId::TempPath, "/birds/temp");
        bird.SetStringValue(StringValueId::CompletedPath, "/birds/completed");
    }

    Bird master;
};

TEST_F(GoldenTest, EveryPageLooksAsItWasDrawn) {
    struct Row {
        const char* name;
        std::function<std::unique_ptr<dialogs::Dialog>()> make;
    };
    // Factories rather than pages, so that each page is built on its turn and destroyed at the end
    // of its pass.
    const Row rows[] = {
        {"ident_and_mode",
         [&] { return std::make_unique<CWB_PPAGE_IdentAndMode>(services, bird, registry); }},
        {"peak_detection",
         [&] { return std::make_unique<CWB_PPAGE_PeakDetection>(services, bird); }},
        {"display", [&] { return std::make_unique<CWB_PPAGE_Displays>(services, bird); }},
        {"input_selection",
         [&] { return std::make_unique<CWB_PPAGE_InputDevice>(services, bird, catalogue); }},
        {"output_selection",
         [&] { return std::make_unique<CWB_PPAGE_OutputDevice>(services, bird, catalogue); }},
        {"file_io_paths",
         [&] { return std::make_unique<CWB_PPAGE_FileIOPaths>(services, bird, registry); }},
    };
    for (const Row& row : rows) {
        std::unique_ptr<dialogs::Dialog> page = row.make();
        ShowPage(*page);
        EXPECT_EQ(CompareWithGolden(Picture(page->Window()), row.name), "") << row.name;
    }
}

TEST_F(GoldenTest, TheSixPageSheetLooksAsItWasDrawn) {
    services.whileOpen = [&](dialogs::PropertySheet& sheet) {
        EXPECT_EQ(CompareWithGolden(Picture(sheet.Window()), "sheet"), "");
    };
    ConfigurationSheets(registry, catalogue, services).InvokeConfigureDlg(bird);
    // The comparison sits inside the callback, so without this count the test would also pass if
    // no sheet had opened.
    EXPECT_EQ(services.runs, 1);
}

}  // namespace
}  // namespace warblex::testing
