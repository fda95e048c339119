/*
 * Drives Qt pages and sheets with synthesised key and mouse events, then reads back what the
 * widgets show. The input helpers build on one another: replacing text selects everything first
 * and then goes through the same per-key path as plain typing. Those that return nothing report a
 * missing widget by a fatal test assertion, which leaves only the helper itself, so the calling
 * test runs on unless it checks for that. The readers return plain values for the test to compare,
 * and the picture functions render a widget and measure it against a stored image.
 */
#include "tests/sheets/sheet_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>

namespace warblex::testing {

// No event loop runs here: the dialog is shown, the script does all its work inside the
// `whileOpen` call, and the result is read straight afterwards. A dialog the script neither
// accepted nor rejected therefore counts as cancelled. `runs` goes up even when the sheet's window
// is not a QDialog.
int RecordingServices::RunModal(dialogs::PropertySheet& sheet) {
    ++runs;
    auto* dialog = qobject_cast<QDialog*>(sheet.Window());
    if (dialog == nullptr)
        return dialogs::kIdCancel;
    dialog->show();
    if (whileOpen)
        whileOpen(sheet);
    return dialog->result() == QDialog::Accepted ? dialogs::kIdOk : dialogs::kIdCancel;
}

void ShowPage(dialogs::Dialog& page) {
    ASSERT_TRUE(page.Create(nullptr));
    page.Window()->show();
}

void Type(QWidget* widget, const QString& text) {
    ASSERT_NE(widget, nullptr);
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, ch.toLatin1());
        } else {
            // A key of another keyboard layout: no key code of its own, just its text.
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

// The typed keys replace the selection made by Ctrl+A. With an empty `text` no key follows, so the
// old text stays, merely selected; Erase is the call that clears an edit.
void TypeOver(QWidget* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    Type(edit, text);
}

void Erase(QWidget* edit) {
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
}

void PasteOver(QWidget* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

void Click(QWidget* button) {
    ASSERT_NE(button, nullptr);
    // A check box or radio button takes clicks on its indicator and label only.
    const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    // A box stretched by its layout may be much wider than its label, so its centre could miss the
    // sensitive area. Six pixels in at half height aims at the indicator instead.
    const QPoint at = indicator ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

void Choose(QWidget* list, int row) {
    ASSERT_NE(list, nullptr);
    if (auto* box = qobject_cast<QListWidget*>(list)) {
        // item() gives null for a row outside the list, which the assertion turns into a test
        // failure before the click needs the item's rectangle.
        QListWidgetItem* item = box->item(row);
        ASSERT_NE(item, nullptr) << "no row " << row;
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier,
                          box->visualItemRect(item).center());
        return;
    }
    auto* combo = qobject_cast<QComboBox*>(list);
    ASSERT_NE(combo, nullptr);
    ASSERT_LT(row, combo->count());
    // The rows have a place on screen only once the popup is open, so it must be shown before the
    // row's rectangle is asked for.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // The click normally closes the popup; one still open would stay in the way of the next input.
    if (view->isVisible())
        combo->hidePopup();
}

void Press(QWidget* widget, int key) {
    ASSERT_NE(widget, nullptr);
    QTest::keyClick(widget, static_cast<Qt::Key>(key));
}

namespace {

// Rebuilds the style option from the slider's public properties, so that the style computes the
// same handle and groove rectangles for DragThumb as for the slider itself.
QStyleOptionSlider SliderOption(const QSlider& slider) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider.orientation();
    option.maximum = slider.maximum();
    option.minimum = slider.minimum();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    // Pixels grow to the right and downwards. A horizontal slider is thus reversed by either an
    // inverted appearance or a right-to-left layout, but not by both together, while a vertical
    // one has its maximum at the top unless inverted.
    option.upsideDown = slider.orientation() == Qt::Horizontal
                            ? slider.invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider.invertedAppearance();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    return option;
}

}  // namespace

bool DragThumb(QWidget* widget, int position) {
    auto* slider = qobject_cast<QSlider*>(widget);
    if (slider == nullptr)
        return false;
    const QStyleOptionSlider option = SliderOption(*slider);
    QStyle* style = slider->style();
    const QRect handle =
        style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove =
        style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const bool horizontal = slider->orientation() == Qt::Horizontal;
    // The handle's leading edge travels from the groove's start to the groove's length less the
    // handle's. A groove at 0 of 200 pixels with a handle of 20 gives edges 0 to 180.
    const int first = horizontal ? groove.x() : groove.y();
    const int last =
        horizontal ? groove.right() - handle.width() + 1 : groove.bottom() - handle.height() + 1;
    // The thumb's leading edge that stands for `position`, as the slider reads a drag.
    int target = -1;
    // Searches for the first pixel that the style maps back to `position`. With a range of 0 to
    // 1000 over 100 pixels each pixel is worth 10, so 500 is found at pixel 50 but 505 at none,
    // and `target` stays -1.
    for (int edge = first; edge <= last; ++edge) {
        if (QStyle::sliderValueFromPosition(slider->minimum(), slider->maximum(), edge - first,
                                            last - first, option.upsideDown) == position) {
            target = edge;
            break;
        }
    }
    const QPoint grip = handle.center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, grip);
    if (target >= 0) {
        // The thumb is gripped at its centre, so the pointer must stay that far ahead of the
        // leading edge. A 20 pixel handle starting at 40 has its centre at 49; to bring its edge
        // to 100 the pointer goes to 109.
        const QPoint offset = grip - handle.topLeft();
        const QPoint to = horizontal ? QPoint(target + offset.x(), grip.y())
                                     : QPoint(grip.x(), target + offset.y());
        QTest::mouseMove(slider, to);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
    } else if (slider->isSliderDown()) {
        // No pixel stands for the position on a channel shorter than the range: the pointer
        // lands between two pixels, which the slider's own move handling does as this.
        slider->setSliderPosition(position);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, grip);
    }
    // A position outside the slider's range ends here as false, because the value is kept within
    // minimum and maximum.
    return slider->value() == position;
}

void ClickTab(dialogs::PropertySheet& sheet, int index) {
    ASSERT_NE(sheet.Window(), nullptr);
    auto* tabs = sheet.Window()->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    ASSERT_LT(index, bar->count());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

std::vector<std::string> Items(QWidget* list) {
    std::vector<std::string> items;
    if (auto* box = qobject_cast<QListWidget*>(list)) {
        for (int row = 0; row < box->count(); ++row)
            items.push_back(box->item(row)->text().toStdString());
    } else if (auto* combo = qobject_cast<QComboBox*>(list)) {
        for (int row = 0; row < combo->count(); ++row)
            items.push_back(combo->itemText(row).toStdString());
    }
    return items;
}

int SelectedRow(QWidget* list) {
    if (auto* box = qobject_cast<QListWidget*>(list)) {
        // A list can have a current item that is not selected, for example after its selection was
        // cleared; that counts as no selection.
        const QListWidgetItem* item = box->currentItem();
        return item != nullptr && item->isSelected() ? box->currentRow() : -1;
    }
    if (auto* combo = qobject_cast<QComboBox*>(list))
        return combo->currentIndex();
    // Tells a widget of neither kind apart from a list with nothing selected, which gives -1.
    return -2;
}

QImage Picture(QWidget* widget) {
    QImage picture(widget->size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so anything the widget leaves unpainted would
    // differ from run to run without this fill.
    picture.fill(Qt::black);
    widget->render(&picture);
    return picture;
}

std::string CompareWithGolden(const QImage& picture, const std::string& name) {
    const QImage& drawn = picture;
    const QString golden = QString(SHEETS_GOLDEN_DIR "/") + QString::fromStdString(name) + ".png";
    if (qEnvironmentVariableIsSet("WARBLEX_UPDATE_GOLDEN"))
        drawn.save(golden);
    // A file that cannot be read gives a null image of size 0 by 0, so a missing golden picture is
    // caught by the size check below.
    const QImage expected(golden);
    if (drawn.size() != expected.size())
        return "golden picture " + golden.toStdString() + " missing or of another size";
    // Font rasterisation may differ by a shade between builds of the same font: a pixel counts
    // as different only when its colour is clearly off, and a few such pixels (one in 5000) are
    // allowed; a word changed on a page is some 70.
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            // The three channel differences are added up: 16 in each makes 48 and still passes, 49
            // counts as different.
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b)) >
                48) {
                ++differing;
            }
        }
    }
    // Integer division sets the allowance: a 400 by 300 picture may have 24 differing pixels and
    // fails at 25, and one of fewer than 5000 pixels may have none.
    if (differing > drawn.width() * drawn.height() / 5000)
        return std::to_string(differing) + " pixels off";
    return {};
}

}  // namespace warblex::testing
