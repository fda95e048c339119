#pragma once

class QWidget;

namespace warblex {
class Bird;
}

namespace warblex::control {

// The modal configuration sheets ("Configuration") that the bird control opens for its bird:
// every page, the input selection page alone, or the output selection page alone. The sheets
// and their pages are built by the pages library, which installs its implementation here;
// while none is installed, the bird control's three methods open nothing.
enum class ConfigurationSheet { AllPages, InputSelection, OutputSelection };

class ConfigurationSheets {
  public:
    virtual ~ConfigurationSheets() = default;
    // Shows the sheet modally for `bird` (every page gets the bird before it is shown) and
    // returns when it is closed; what the pages changed stays changed.
    virtual void ShowModal(ConfigurationSheet sheet, Bird& bird, QWidget* parent) = 0;
};

// Installs the sheets (null removes them). GUI thread; the sheets outlive every bird control.
void InstallConfigurationSheets(ConfigurationSheets* sheets);
ConfigurationSheets* InstalledConfigurationSheets();

}  // namespace warblex::control
