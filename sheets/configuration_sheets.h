#pragma once

#include <string>

class IoModuleCatalogue;

namespace warblex {

class Bird;
class BirdRegistry;

namespace dialogs {
class DialogServices;
}

// The modal configuration sheets of a bird, captioned "Configuration" and opened on page 0.
// Each call builds the pages and the sheet, runs it, and destroys them before it returns; the
// pages write every change to the bird at once, so whichever button closes the sheet, the
// changes stay. Each answers the button that ended the run (dialogs::kIdOk or kIdCancel).
//
// The bird must outlive the call; the registry gives the other birds (the master list, the copy
// of the paths), the catalogue the modules the device pages list. A QApplication must exist.
//
// GUI thread only.
class ConfigurationSheets {
  public:
    ConfigurationSheets(BirdRegistry& registry, IoModuleCatalogue& catalogue,
                        dialogs::DialogServices& services);

    // "Identification and Mode", "Peak Detection", "Display", "Input Selection", "Output
    // Selection", "File IO Paths".
    int InvokeConfigureDlg(Bird& bird);
    // "Input Selection" only.
    int ConfigureAudioSource(Bird& bird);
    // "Output Selection" only.
    int ConfigureAudioTarget(Bird& bird);

  private:
    BirdRegistry& registry_;
    IoModuleCatalogue& catalogue_;
    dialogs::DialogServices& services_;
};

// The engine's configuration file dialogs (files "*.becfg"): the path the user chose, "" when
// cancelled. No configuration is read or written here.
std::string InvokeLoadDlg(dialogs::DialogServices& services);
std::string InvokeSaveDlg(dialogs::DialogServices& services);

}  // namespace warblex
