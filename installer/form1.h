#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "installer/fix_procedure.h"

namespace warblex::installer {

// How the form shows its message boxes; tests answer them without a modal loop.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual void Error(QWidget* parent, const QString& text) = 0;
    virtual void Information(QWidget* parent, const QString& text) = 0;
};

// Qt's modal message boxes, with one OK button.
class ModalMessageBoxes : public MessageBoxes {
  public:
    void Error(QWidget* parent, const QString& text) override;
    void Information(QWidget* parent, const QString& text) override;
};

// perchfix's one form: a version label, the button that runs the fix and the memo that logs
// it. The fix runs only when the button is pressed.
class TForm1 : public QWidget, private FixReporter {
  public:
    TForm1(FixSettings settings, MessageBoxes& boxes);

    QPushButton* Button1() { return &button1_; }
    QPlainTextEdit* Memo1() { return &memo1_; }
    // The outcome of the last press; false before the first.
    bool LastRunSucceeded() const { return lastRunSucceeded_; }

  private:
    void Button1Click();
    // FixReporter
    void Log(const std::string& line) override;
    void ErrorBox(const std::string& text) override;
    void InformationBox(const std::string& text) override;

    FixSettings settings_;
    MessageBoxes& boxes_;
    QLabel label1_;
    QPushButton button1_;
    QPlainTextEdit memo1_;
    bool lastRunSucceeded_ = false;
};

}  // namespace warblex::installer
