#include "installer/form1.h"

#include <QMessageBox>
#include <algorithm>

namespace warblex::installer {
namespace {

// The form's font is an 11-pixel sans serif, the button's 16 pixels.
QFont SansSerif(int pixels) {
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

void ModalMessageBoxes::Error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, "Error", text, QMessageBox::Ok);
}

void ModalMessageBoxes::Information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, "Information", text, QMessageBox::Ok);
}

TForm1::TForm1(FixSettings settings, MessageBoxes& boxes)
    : settings_(std::move(settings)),
      boxes_(boxes),
      label1_("version 1.0", this),
      button1_("fix stuttering", this),
      memo1_(this) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    setFont(SansSerif(11));
    setGeometry(206, 93, 491, 352);
    setFixedSize(491, 352);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    label1_.setObjectName("Label1");
    // 52 pixels hold "version 1.0" in the original font; the stand-in sans serif is wider, so
    // the label grows to its text rather than cutting it.
    label1_.setGeometry(208, 16, std::max(52, label1_.sizeHint().width()), 13);
    button1_.setObjectName("Button1");
    button1_.setGeometry(144, 56, 177, 57);
    button1_.setFont(SansSerif(16));
    memo1_.setObjectName("Memo1");
    memo1_.setGeometry(80, 128, 313, 169);
    memo1_.setReadOnly(true);
    connect(&button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm1::Button1Click() {
    lastRunSucceeded_ = RunFix(settings_, *this);
}

void TForm1::Log(const std::string& line) {
    memo1_.appendPlainText(QString::fromStdString(line));
}

void TForm1::ErrorBox(const std::string& text) {
    boxes_.Error(this, QString::fromStdString(text));
}

void TForm1::InformationBox(const std::string& text) {
    boxes_.Information(this, QString::fromStdString(text));
}

}  // namespace warblex::installer
