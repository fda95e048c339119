/*
 * Assembles the bird's modal configuration sheets and asks for the engine's configuration file
 * names. Each sheet method builds its pages as locals around the given bird, adds them to a
 * PropertySheet and returns what DoModal answers. The two file dialogs are free functions that
 * need only the dialog services and share one filter.
 */
#include "sheets/configuration_sheets.h"

#include "dialogs/dialog_services.h"
#include "dialogs/property_sheet.h"
#include "sheets/displays_page.h"
#include "sheets/file_io_paths_page.h"
#include "sheets/ident_and_mode_page.h"
#include "sheets/input_device_page.h"
#include "sheets/output_device_page.h"
#include "sheets/peak_detection_page.h"

namespace warblex {

namespace {

constexpr const char* kSheetCaption = "Configuration";
// Pairs of shown text and pattern separated by '|', with "||" closing the list. Keep the pattern
// in step with the default extension in InvokeSaveDlg.
constexpr const char* kEngineConfigurationFilter =
    "BirdEngineCfg Files (*.becfg)|*.becfg|All Files (*.*)|*.*||";

}  // namespace

// Only references are kept, so the registry, the catalogue and the services must outlive this
// object.
ConfigurationSheets::ConfigurationSheets(BirdRegistry& registry, IoModuleCatalogue& catalogue,
                                         dialogs::DialogServices& services)
    : registry_(registry), catalogue_(catalogue), services_(services) {}

// The pages are built before the sheet and destroyed after it, in reverse order.

int ConfigurationSheets::InvokeConfigureDlg(Bird& bird) {
    // The order of the AddPage calls below sets the page order, and the page added first is page
    // 0, on which the sheet opens. The declarations must stay ahead of the sheet's, since DoModal
    // works with these objects.
    CWB_PPAGE_IdentAndMode identAndMode(services_, bird, registry_);
    CWB_PPAGE_PeakDetection peakDetection(services_, bird);
    CWB_PPAGE_Displays displays(services_, bird);
    CWB_PPAGE_InputDevice inputDevice(services_, bird, catalogue_);
    CWB_PPAGE_OutputDevice outputDevice(services_, bird, catalogue_);
    CWB_PPAGE_FileIOPaths fileIOPaths(services_, bird, registry_);
    dialogs::PropertySheet sheet(kSheetCaption, services_);
    sheet.AddPage(identAndMode);
    sheet.AddPage(peakDetection);
    sheet.AddPage(displays);
    sheet.AddPage(inputDevice);
    sheet.AddPage(outputDevice);
    sheet.AddPage(fileIOPaths);
    return sheet.DoModal();
}

// The same page class as in the full sheet, on the same bird, so a change made here shows there
// the next time it is opened.
int ConfigurationSheets::ConfigureAudioSource(Bird& bird) {
    CWB_PPAGE_InputDevice inputDevice(services_, bird, catalogue_);
    dialogs::PropertySheet sheet(kSheetCaption, services_);
    sheet.AddPage(inputDevice);
    return sheet.DoModal();
}

int ConfigurationSheets::ConfigureAudioTarget(Bird& bird) {
    CWB_PPAGE_OutputDevice outputDevice(services_, bird, catalogue_);
    dialogs::PropertySheet sheet(kSheetCaption, services_);
    sheet.AddPage(outputDevice);
    return sheet.DoModal();
}

std::string InvokeLoadDlg(dialogs::DialogServices& services) {
    // `save` keeps its default here; InvokeSaveDlg sets it to ask for a file to write.
    dialogs::FileDialogRequest request;
    request.filter = kEngineConfigurationFilter;
    return services.FileDialog(request);
}

std::string InvokeSaveDlg(dialogs::DialogServices& services) {
    dialogs::FileDialogRequest request;
    request.save = true;
    request.defaultExtension = "becfg";
    request.filter = kEngineConfigurationFilter;
    return services.FileDialog(request);
}

}  // namespace warblex
