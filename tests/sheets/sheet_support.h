#pragma once

// What the tests of the pages and sheets share: desktop services that record what they were
// asked and answer as the test says, and the hands of a person at the keyboard and mouse.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/dialog_services.h"
#include "dialogs/property_sheet.h"

namespace warblex::testing {

// Counts the beeps, keeps the messages and the dialogs' requests, answers the file and folder
// dialogs with the texts given, and runs a sheet by calling `whileOpen` with it, then answering
// as the button the script pressed (Cancel when it pressed none).
class RecordingServices : public dialogs::DialogServices {
  public:
    void Beep() override { ++beeps; }
    void MessageBox(const std::string& text) override { messages.push_back(text); }
    std::string FileDialog(const dialogs::FileDialogRequest& request) override {
        fileRequests.push_back(request);
        return fileAnswer;
    }
    std::string BrowseForFolder(const std::string& title) override {
        folderTitles.push_back(title);
        return folderAnswer;
    }
    int RunModal(dialogs::PropertySheet& sheet) override;

    int beeps = 0;
    std::vector<std::string> messages;
    std::vector<dialogs::FileDialogRequest> fileRequests;
    std::string fileAnswer;
    std::vector<std::string> folderTitles;
    std::string folderAnswer;
    std::function<void(dialogs::PropertySheet&)> whileOpen;
    int runs = 0;
};

// A page shown in a window of its own, as the tests drive it outside a sheet.
void ShowPage(dialogs::Dialog& page);

// The widget of control `id`, of the type asked for (fails the test when it is not one).
template <typename W>
W* ItemOf(const dialogs::Dialog& page, int id) {
    W* widget = qobject_cast<W*>(page.Item(id));
    EXPECT_NE(widget, nullptr) << "control " << id << " is missing or of another kind";
    return widget;
}

// Typing as a person does, one key at a time, into the widget with the keyboard focus.
void Type(QWidget* widget, const QString& text);
// Selects all of an edit's text and types `text` over it.
void TypeOver(QWidget* edit, const QString& text);
// Selects all of an edit's text, deletes it with Backspace.
void Erase(QWidget* edit);
// Puts `text` on the clipboard, selects all of the edit's text and pastes with Ctrl+V.
void PasteOver(QWidget* edit, const QString& text);
// Clicks a button, a check box or a radio button.
void Click(QWidget* button);
// Clicks the item `row` of a list box, or chooses item `row` of a drop-down list with the
// keyboard.
void Choose(QWidget* list, int row);
// Presses and releases `key` on a focused widget.
void Press(QWidget* widget, int key);
// Drags a slider's thumb with the mouse until it stands at `position` (between two pixels when
// no pixel of the channel stands for it); false when the thumb did not get there.
bool DragThumb(QWidget* slider, int position);
// Clicks the tab `index` of a sheet.
void ClickTab(dialogs::PropertySheet& sheet, int index);

// The texts of a list box's or drop-down list's items.
std::vector<std::string> Items(QWidget* list);
// The selected row of a list box or drop-down list, -1 when none.
int SelectedRow(QWidget* list);

// The widget as drawn, into a picture of its own size.
QImage Picture(QWidget* widget);

// Compares a picture with the golden one of that name (tests/sheets/golden/<name>.png) within a
// small tolerance; with WARBLEX_UPDATE_GOLDEN set it writes the golden picture first. Empty when
// they match, else what differs.
std::string CompareWithGolden(const QImage& picture, const std::string& name);

}  // namespace warblex::testing
