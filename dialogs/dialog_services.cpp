/*
 * Answers the dialogs' requests to the desktop with Qt's stock windows, each run by exec(), so a
 * call returns only after the user has closed the window. Resource filter strings are first
 * rewritten as Qt name filters, and a cancelled file or folder choice comes back as an empty
 * string. The property sheet is the one window not made here: it must be built before RunModal,
 * which runs it and translates the result.
 */
#include "dialogs/dialog_services.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStringList>

#include "dialogs/property_sheet.h"
#include "dialogs/qt_text.h"

namespace warblex::dialogs {

std::vector<std::string> FileDialogFilters(const std::string& filter) {
    // The pairs end at the first empty field ("||").
    std::vector<std::string> fields;
    size_t start = 0;
    // A start equal to the size is still a valid substr position; it yields the empty field after
    // a trailing bar, which ends the loop.
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        const std::string field =
            filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (field.empty())
            break;
        fields.push_back(field);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<std::string> filters;
    // Stepping by pairs drops a last description that has no pattern.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        std::string patterns = fields[i + 1];
        // "*.wav;*.mp3" becomes "*.wav *.mp3".
        for (char& ch : patterns) {
            if (ch == ';')
                ch = ' ';
        }
        const std::string& description = fields[i];
        const std::string suffix = "(" + patterns + ")";
        // The size test comes first so that the subtraction cannot wrap. "WAV Files" with "*.wav"
        // becomes "WAV Files (*.wav)"; a description already ending so is kept.
        const bool named =
            description.size() >= suffix.size() &&
            description.compare(description.size() - suffix.size(), suffix.size(), suffix) == 0;
        filters.push_back(named ? description : description + " " + suffix);
    }
    return filters;
}

void QtDialogServices::Beep() {
    QApplication::beep();
}

void QtDialogServices::MessageBox(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString(), QtText(text), QMessageBox::Ok);
    box.exec();
}

std::string QtDialogServices::FileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user name a file that does not exist yet.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const std::string& filter : FileDialogFilters(request.filter))
        filters << QtText(filter);
    dialog.setNameFilters(filters);
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QtText(request.defaultExtension));
    // The second test protects front() from an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return StdText(dialog.selectedFiles().front());
}

std::string QtDialogServices::BrowseForFolder(const std::string& title) {
    QFileDialog dialog(nullptr, QtText(title),
                       QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString folder = dialog.selectedFiles().front();
    // Only a folder of the file system is a choice.
    return QFileInfo(folder).isDir() ? StdText(folder) : std::string();
}

int QtDialogServices::RunModal(PropertySheet& sheet) {
    // A sheet without a window casts to null and counts as cancelled.
    auto* dialog = qobject_cast<QDialog*>(sheet.Window());
    if (dialog == nullptr)
        return kIdCancel;
    return dialog->exec() == QDialog::Accepted ? kIdOk : kIdCancel;
}

}  // namespace warblex::dialogs
