#pragma once

#include <string>
#include <vector>

namespace warblex::dialogs {

class PropertySheet;

// The results of a modal run.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// What a file dialog is asked to show.
struct FileDialogRequest {
    bool save = false;             // a save dialog; an open dialog otherwise
    std::string defaultExtension;  // added to a typed name without one (save); "" for none
    // Filter pairs in the resource form "Description|pattern|...||", e.g.
    // "WAV Files (*.wav)|*.wav|All Files (*.*)|*.*||".
    std::string filter;
};

// The filters of a resource filter string in the form Qt's file dialogs take: one
// "Description (patterns)" entry per pair, the patterns separated by blanks. A description
// that already ends with its patterns in parentheses is kept as it is.
std::vector<std::string> FileDialogFilters(const std::string& filter);

// Everything a dialog asks of the user's desktop: the beep, message boxes, file and folder
// dialogs, and the modal run of a property sheet. The dialogs reach it through this seam so that
// tests answer it without a modal loop and count the beeps.
//
// GUI thread only.
class DialogServices {
  public:
    virtual ~DialogServices() = default;

    // The system's simple beep.
    virtual void Beep() = 0;
    // A modal message box with the text and one OK button, without an owner window.
    virtual void MessageBox(const std::string& text) = 0;
    // A modal file dialog without an owner window and without an initial name; the chosen path,
    // "" when the user cancels.
    virtual std::string FileDialog(const FileDialogRequest& request) = 0;
    // A modal folder browser without an owner window, showing `title`; the chosen folder, ""
    // when the user cancels or picks nothing that is a folder of the file system.
    virtual std::string BrowseForFolder(const std::string& title) = 0;
    // Runs the sheet's window (already built) modally until OK, Cancel or closing ends it;
    // kIdOk or kIdCancel.
    virtual int RunModal(PropertySheet& sheet) = 0;
};

// The services as Qt gives them: QApplication::beep, QMessageBox, QFileDialog and the sheet's
// QDialog::exec. A QApplication must exist.
class QtDialogServices : public DialogServices {
  public:
    void Beep() override;
    void MessageBox(const std::string& text) override;
    std::string FileDialog(const FileDialogRequest& request) override;
    std::string BrowseForFolder(const std::string& title) override;
    int RunModal(PropertySheet& sheet) override;
};

}  // namespace warblex::dialogs
