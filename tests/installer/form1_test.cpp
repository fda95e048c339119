// The form as a person uses it: nothing happens until the button is pressed; the memo logs
// the steps and the boxes show what the procedure says.
#include <QPlainTextEdit>
#include <QTest>

#include "installer/form1.h"
#include "tests/installer/installer_fixture.h"

namespace warblex::installer::testing {
namespace {

class RecordingBoxes : public MessageBoxes {
  public:
    void Error(QWidget*, const QString& text) override { errors << text; }
    void Information(QWidget*, const QString& text) override { information << text; }
    QStringList errors, information;
};

using FormTest = InstallerFixture;

TEST_F(FormTest, PressingTheButtonRunsTheFixAndLogsItInTheMemo) {
    RecordingBoxes boxes;
    TForm1 form(settings, boxes);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Form1");
    EXPECT_EQ(form.size(), QSize(491, 352));
    EXPECT_EQ(form.Button1()->text(), "fix stuttering");
    EXPECT_TRUE(form.Memo1()->toPlainText().isEmpty());
    EXPECT_TRUE(fs::exists(root / "work/warblex.ocx"));  // nothing done before the press

    QTest::mouseClick(form.Button1(), Qt::LeftButton);
    EXPECT_TRUE(form.LastRunSucceeded());
    EXPECT_EQ(form.Memo1()->toPlainText(),
              "target files found.\nold files deleted.\ntarget files coppied to their "
              "destination\nregisetring ActivX\nDone.");
    EXPECT_TRUE(boxes.errors.isEmpty());
    ASSERT_EQ(boxes.information.size(), 1);
    EXPECT_TRUE(boxes.information[0].endsWith("birds@example.org"));

    QTest::mouseClick(form.Button1(), Qt::LeftButton);
    EXPECT_FALSE(form.LastRunSucceeded());
    EXPECT_EQ(boxes.errors, QStringList{"Failed: could not find the file warblex.ocx"});
}

// The form as drawn, against a picture looked at once: within a small tolerance, since font
// rasterisation may differ by a shade between builds of the same font.
TEST_F(FormTest, TheFormLooksAsItWasDrawn) {
    RecordingBoxes boxes;
    TForm1 form(settings, boxes);
    form.show();
    const QImage drawn = form.grab().toImage();
    const QString golden = INSTALLER_GOLDEN_DIR "/form1.png";
    if (qEnvironmentVariableIsSet("WARBLEX_UPDATE_GOLDEN"))
        drawn.save(golden);
    const QImage expected(golden);
    ASSERT_EQ(drawn.size(), expected.size()) << "golden picture missing or of another size";
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b)) >
                48)
                ++differing;
        }
    }
    EXPECT_LT(differing, drawn.width() * drawn.height() / 200) << "pixels off: " << differing;
}

}  // namespace
}  // namespace warblex::installer::testing
