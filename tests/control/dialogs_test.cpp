// The modal dialogs the controls open: about boxes, the engine's file dialogs, and the
// property frame of the properties verb with its one "General" page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "control/bird_engine_ctrl.h"
#include "control/type_library.h"
#include "control_fixture.h"

namespace warblex::testing {
namespace {

// Runs `open`, which shows a modal dialog, lets `look` inspect the dialog and closes it.
void WithModalDialog(const std::function<void()>& open, const std::function<void(QDialog&)>& look) {
    // The call to open blocks until its dialog closes, so the inspection has to come from a timer
    // that the dialog's own event loop fires. When look returns, reject() ends that loop and open
    // can return.
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A tick that comes before the dialog is active does nothing, and the next one tries again
        // 5 ms later.
        if (dialog == nullptr)
            return;
        // Stopped before look runs, so an event loop started inside look cannot enter this handler
        // a second time.
        poll.stop();
        seen = true;
        // A failed ASSERT inside look returns only from look, so the dialog is still rejected and
        // the test does not hang.
        look(*dialog);
        dialog->reject();
    });
    poll.start();
    open();
    // When open returns without showing a dialog, look never ran and its checks were skipped; this
    // line turns that into a failure.
    EXPECT_TRUE(seen) << "no modal dialog was shown";
}

QStringList Texts(QDialog& dialog) {
    QStringList texts;
    // The search covers nested children too. Labels that carry only a picture have empty text and
    // are left out.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

class ControlDialogsTest : public ControlsTest {};

// Both about boxes go through the same dispatch id, called without arguments. Call also demands
// kOk after the dialog is rejected, so cancelling must not make the method fail.
TEST_F(ControlDialogsTest, AboutBoxesShowTheirTitleIconTextAndOk) {
    LoadFixture();
    BirdInSite& bird = AddBird("a", -1);
    struct Row {
        platform::Dispatch* control;
        const char* title;
        const char* text;
    };
    for (const Row& row :
         {Row{bird.control.get(), "About wbBird Control", "wbBird Control, Version 1.0"},
          Row{engine.get(), "About wbBirdEngine Control", "wbBirdEngine Control, Version 1.0"}}) {
        SCOPED_TRACE(row.title);
        WithModalDialog([&] { Call(*row.control, platform::kDispIdAboutBox); },
                        [&](QDialog& dialog) {
                            EXPECT_EQ(dialog.windowTitle(), row.title);
                            // Comparing whole lists means exactly one label with text: a second
                            // one would fail as surely as a wrong one.
                            EXPECT_EQ(Texts(dialog), QStringList{row.text});
                            int icons = 0;
                            // Counts the labels that hold a picture, the ones Texts passes over;
                            // exactly one is expected.
                            for (QLabel* label : dialog.findChildren<QLabel*>())
                                icons += label->pixmap().isNull() ? 0 : 1;
                            EXPECT_EQ(icons, 1);
                            const auto buttons = dialog.findChildren<QPushButton*>();
                            // ASSERT rather than EXPECT, since the next line indexes the list.
                            ASSERT_EQ(buttons.size(), 1);
                            EXPECT_EQ(buttons[0]->text(), "OK");
                        });
    }
}

TEST_F(ControlDialogsTest, FileDialogsOfferTheConfigurationFileType) {
    LoadFixture();
    struct Row {
        platform::DispId id;
        QFileDialog::AcceptMode mode;
        const char* suffix;
    };
    // Only the save dialog has a default suffix, which Qt appends to a typed name without one: "a"
    // becomes "a.becfg". The open dialog must leave it empty.
    for (const Row& row :
         {Row{control::engine_dispid::kInvokeLoadDlg, QFileDialog::AcceptOpen, ""},
          Row{control::engine_dispid::kInvokeSaveDlg, QFileDialog::AcceptSave, "becfg"}}) {
        WithModalDialog([&] { Call(*engine, row.id); },
                        [&](QDialog& dialog) {
                            auto* files = qobject_cast<QFileDialog*>(&dialog);
                            // The checks below need QFileDialog's own members, so any other kind
                            // of dialog ends the inspection here.
                            ASSERT_NE(files, nullptr);
                            EXPECT_EQ(files->acceptMode(), row.mode);
                            EXPECT_EQ(files->defaultSuffix(), row.suffix);
                            EXPECT_EQ(
                                files->nameFilters(),
                                (QStringList{"BirdEngineCfg Files (*.becfg)", "All Files (*.*)"}));
                        });
    }
}

// The full sheet and the two single-page ones share the window title and differ in their tabs, so
// the captions are gathered from left to right and compared as a list: a missing, extra or
// misplaced page fails.
TEST_F(ControlDialogsTest, ConfigurationSheetsShowTheirPagesInOrder) {
    LoadFixture();
    BirdInSite& bird = AddBird("a", -1);
    struct Row {
        platform::DispId id;
        QStringList tabs;
    };
    const Row table[] = {
        {control::bird_dispid::kInvokeConfigureDlg,
         {"Identification and Mode", "Peak Detection", "Display", "Input Selection",
          "Output Selection", "File IO Paths"}},
        {control::bird_dispid::kConfigureAudioSource, {"Input Selection"}},
        {control::bird_dispid::kConfigureAudioTarget, {"Output Selection"}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.tabs.join(", ").toStdString());
        WithModalDialog([&] { Call(*bird.control, row.id); },
                        [&](QDialog& dialog) {
                            EXPECT_EQ(dialog.windowTitle(), "Configuration");
                            auto* tabs = dialog.findChild<QTabWidget*>();
                            ASSERT_NE(tabs, nullptr);
                            QStringList captions;
                            for (int i = 0; i < tabs->count(); ++i)
                                captions << tabs->tabText(i);
                            EXPECT_EQ(captions, row.tabs);
                        });
    }
}

TEST_F(ControlDialogsTest, ThePropertiesVerbShowsTheGeneralPage) {
    LoadFixture();
    BirdInSite& bird = AddBird("a", -1);
    struct Row {
        platform::Dispatch* control;
        const char* title;
    };
    for (const Row& row : {Row{bird.control.get(), "wbBird Control Properties"},
                           Row{engine.get(), "wbBirdEngine Control Properties"}}) {
        // Verbs belong to the OLE object interface, not to dispatch, so the control is first asked
        // for that interface.
        auto object = platform::ComPtr<platform::Dispatch>::Share(row.control)
                          .As<platform::OleObject>(platform::kIidOleObject);
        // The verb's answer is not looked at; a verb that shows nothing is caught by the check in
        // WithModalDialog.
        WithModalDialog([&] { object->DoVerb(platform::verbs::kProperties); },
                        [&](QDialog& dialog) {
                            EXPECT_EQ(dialog.windowTitle(), row.title);
                            auto* tabs = dialog.findChild<QTabWidget*>();
                            ASSERT_NE(tabs, nullptr);
                            // Exactly one page, checked before its caption is read by index.
                            ASSERT_EQ(tabs->count(), 1);
                            EXPECT_EQ(tabs->tabText(0), "General");
                            EXPECT_EQ(Texts(dialog).size(), 1);  // the placeholder, no control
                        });
    }
}

}  // namespace
}  // namespace warblex::testing
