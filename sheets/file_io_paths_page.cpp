/*
 * Lets the user pick a bird's temporary and completed folders and push both to the other birds.
 * Both browse buttons go through PickFolder, which differs only in title, setting and label. The
 * bird's string settings hold the state, and the labels merely display it. The copy therefore
 * reads the settings, not the label text.
 */
#include "sheets/file_io_paths_page.h"

#include "birds/bird.h"
#include "birds/bird_registry.h"
#include "dialogs/dialog_services.h"

namespace warblex {

using dialogs::Notification;

namespace {

dialogs::DialogTemplate FileIOPathsTemplate() {
    using Page = CWB_PPAGE_FileIOPaths;
    return PageTemplate(
        "File IO Paths",
        {
            TextAt("Temporary files path", {10, 12, 175, 10}),
            SunkenLabelAt(Page::kTempLabel, "Current File Will Be Displayed Here",
                          {10, 25, 268, 14}),
            PushButtonAt(Page::kTempButton, "...", {280, 25, 11, 14}),
            TextAt("Completed files path", {10, 52, 175, 10}),
            SunkenLabelAt(Page::kCompletedLabel, "Current File Will Be Displayed Here",
                          {10, 65, 268, 14}),
            PushButtonAt(Page::kCompletedButton, "...", {280, 65, 11, 14}),
            PushButtonAt(Page::kCopyButton, "Copy Paths To All Birds", {200, 100, 90, 15}),
        });
}

}  // namespace

CWB_PPAGE_FileIOPaths::CWB_PPAGE_FileIOPaths(dialogs::DialogServices& services, Bird& bird,
                                             BirdRegistry& registry)
    : BirdPage(FileIOPathsTemplate(), services, bird), registry_(registry) {
    // The setting and the label passed here must belong together, as PickFolder stores into one
    // and displays in the other without checking that they match.
    OnCommand(kTempButton, Notification::Clicked,
              [this] { PickFolder("Pick Temp Path", StringValueId::TempPath, kTempLabel); });
    OnCommand(kCompletedButton, Notification::Clicked, [this] {
        PickFolder("Pick Completed Wav Path", StringValueId::CompletedPath, kCompletedLabel);
    });
    OnCommand(kCopyButton, Notification::Clicked, [this] { CopyPathsToAllBirds(); });
}

bool CWB_PPAGE_FileIOPaths::OnInitDialog() {
    // The labels are emptied first, which removes the placeholder text they carry from the
    // template, and then take the stored paths.
    SetDlgItemText(kTempLabel, "");
    SetDlgItemText(kCompletedLabel, "");
    SetDlgItemText(kTempLabel, bird_.GetStringValue(StringValueId::TempPath));
    SetDlgItemText(kCompletedLabel, bird_.GetStringValue(StringValueId::CompletedPath));
    return true;
}

void CWB_PPAGE_FileIOPaths::PickFolder(const char* title, int32_t settingId, int labelId) {
    const std::string folder = Services().BrowseForFolder(title);
    // An empty result means no folder was chosen; the stored path and the label then stay as they
    // were.
    if (folder.empty())
        return;
    bird_.SetStringValue(settingId, folder);
    SetDlgItemText(labelId, folder);
}

void CWB_PPAGE_FileIOPaths::CopyPathsToAllBirds() {
    // Both paths are copied into local strings before the first write, so nothing the registry
    // does to the birds' settings can change the second path on its way. They are passed on as
    // stored, with no test for an empty path, so an empty one is copied too.
    const std::string tempPath = bird_.GetStringValue(StringValueId::TempPath);
    const std::string completedPath = bird_.GetStringValue(StringValueId::CompletedPath);
    registry_.SetStringValueOnAll(StringValueId::TempPath, tempPath);
    registry_.SetStringValueOnAll(StringValueId::CompletedPath, completedPath);
    Services().MessageBox("Paths Copied");
}

}  // namespace warblex
