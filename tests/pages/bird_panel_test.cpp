// The bird panel: what ShowDisplay shows and feeds for every (mode, kind), what a switch does to
// the old view, the lights and the name, the layout on resize (down to nothing), and the status
// lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <string>
#include <vector>

#include "pages/bird_panel.h"
#include "pages/dialog_template.h"
#include "pages/light_strip.h"
#include "tests/pages/panel_bird.h"

namespace warblex::pages {
namespace {

using test::PanelBird;
using test::Swell;

// The view that should receive the recorder's blocks after a switch, if there is one.
enum class Fed { Nothing, Scrolling, Plot };

// One ShowDisplay call and what must hold after it. A link mode other than 0 does not imply a fed
// view: mode 4 is passed to the link although the status panel takes no blocks.
struct ShowCase {
    int32_t mode;
    int32_t kind;
    int32_t shownId;
    int32_t linkMode;
    Fed fed;
};

// Gives the view as a base pointer that can be compared with the link's view and the panel's
// active view, both null when nothing is fed. Leaving out a default case lets the compiler warn
// when an enumerator is added.
const display::VisualizationViewBase* ViewOf(const CwbBirdPanel& panel, Fed fed) {
    switch (fed) {
        case Fed::Scrolling:
            return &panel.ScrollingView();
        case Fed::Plot:
            return &panel.PlotView();
        case Fed::Nothing:
            break;
    }
    return nullptr;
}

TEST(BirdPanelTest, ShowDisplayShowsOneChildAndFeedsOnlyAView) {
    // Modes 1 to 3 need kind 1 or 2 to show a view, mode 4 shows the status panel whatever the
    // kind, and the remaining pairs fall back to the display area with link mode 0. So (4, 9) is
    // accepted while (3, 7) is not.
    const ShowCase cases[] = {
        {0, 0, kDisplayAreaId, 0, Fed::Nothing},     {-1, 1, kDisplayAreaId, 0, Fed::Nothing},
        {1, 0, kDisplayAreaId, 0, Fed::Nothing},     {2, 0, kDisplayAreaId, 0, Fed::Nothing},
        {1, 1, kScrollingViewId, 1, Fed::Scrolling}, {2, 1, kScrollingViewId, 2, Fed::Scrolling},
        {3, 1, kScrollingViewId, 3, Fed::Scrolling}, {1, 2, kPlotViewId, 1, Fed::Plot},
        {2, 2, kPlotViewId, 2, Fed::Plot},           {3, 2, kPlotViewId, 3, Fed::Plot},
        {3, 7, kDisplayAreaId, 0, Fed::Nothing},     {2, -1, kDisplayAreaId, 0, Fed::Nothing},
        {4, 0, kStatusPanelId, 4, Fed::Nothing},     {4, 1, kStatusPanelId, 4, Fed::Nothing},
        {4, 2, kStatusPanelId, 4, Fed::Nothing},     {4, 9, kStatusPanelId, 4, Fed::Nothing},
        {5, 1, kDisplayAreaId, 0, Fed::Nothing},     {9, 2, kDisplayAreaId, 0, Fed::Nothing},
    };
    PanelBird bird;
    CwbBirdPanel& panel = bird.panel;
    panel.show();
    // The swell stays below 12000, under the default threshold of 30000 that PanelBird sets, so
    // feeding it starts no recording.
    const std::vector<int16_t> block = Swell(2048, 50, 12000);
    for (const ShowCase& c : cases) {
        SCOPED_TRACE("ShowDisplay(" + std::to_string(c.mode) + ", " + std::to_string(c.kind) + ")");
        // From a view that is fed, so that every case also stops feeding it.
        panel.ShowDisplay(1, 1);
        panel.ShowDisplay(c.mode, c.kind);
        EXPECT_EQ(panel.ShownId(), c.shownId);
        DisplayLink& link = *panel.GetDisplayLink();
        EXPECT_EQ(link.mode(), c.linkMode);
        const display::VisualizationViewBase* expected = ViewOf(panel, c.fed);
        EXPECT_EQ(link.view(), expected);
        EXPECT_EQ(panel.ActiveView(), expected);
        // Holds for every row because the panel is not resized here; after a resize the two differ
        // until the next switch.
        EXPECT_EQ(panel.ShownRect(), panel.DisplayRect());
        // Only the shown child of the display area is visible.
        int visible = 0;
        for (const int32_t id : {kScrollingViewId, kPlotViewId, kStatusPanelId, kDisplayAreaId})
            visible += panel.IsChildVisible(id) ? 1 : 0;
        // One visible child, together with the check that c.shownId is visible, proves that the
        // other three are hidden.
        EXPECT_EQ(visible, 1);
        EXPECT_TRUE(panel.IsChildVisible(c.shownId));
        // Blocks reach the view that is shown, and no other.
        const uint32_t scrolling = panel.ScrollingView().SamplesProcessed();
        // The views live through all rows, so the counts are compared as differences around one
        // block: 2048 for the fed view and 0 for the other.
        const uint32_t plot = panel.PlotView().SamplesProcessed();
        bird.Feed(block);
        EXPECT_EQ(panel.ScrollingView().SamplesProcessed() - scrolling,
                  c.fed == Fed::Scrolling ? block.size() : 0u);
        EXPECT_EQ(panel.PlotView().SamplesProcessed() - plot,
                  c.fed == Fed::Plot ? block.size() : 0u);
    }
}

TEST(BirdPanelTest, SwitchingEndsTheOldViewsPictureAndTheNewOneStartsWithTheNextBlock) {
    PanelBird bird;
    CwbBirdPanel& panel = bird.panel;
    panel.show();
    // Mode 2 is used before and after the switch, so the change of view alone accounts for what
    // happens to the pictures.
    panel.ShowDisplay(2, 1);
    bird.Feed(Swell(2048, 50, 12000));
    EXPECT_FALSE(panel.ScrollingView().CopyBackBuffer().isNull());
    panel.ShowDisplay(2, 2);
    // The switch itself drops the old view's buffer, with no block or repaint in between, and the
    // new view has none until it is fed.
    EXPECT_TRUE(panel.ScrollingView().CopyBackBuffer().isNull());
    EXPECT_TRUE(panel.PlotView().CopyBackBuffer().isNull());
    bird.Feed(Swell(2048, 50, 12000));
    EXPECT_FALSE(panel.PlotView().CopyBackBuffer().isNull());
    // Also shows that the block did not reach the hidden view, which would have given it a picture
    // again.
    EXPECT_TRUE(panel.ScrollingView().CopyBackBuffer().isNull());
}

TEST(BirdPanelTest, StartsWithDimmedLightsThePlaceholderAndTwoStatusLines) {
    // No bird or recorder is attached, so these are the values the constructor leaves.
    CwbBirdPanel panel;
    EXPECT_EQ(panel.ShownId(), kDisplayAreaId);
    EXPECT_EQ(panel.ActiveView(), nullptr);
    // The row picks a light's colour and the column whether it is lit; both lights start dimmed.
    EXPECT_EQ(panel.RecordingLight().RowOffset(), kGreenRow);
    EXPECT_EQ(panel.RecordingLight().Column(), kDimmedColumn);
    EXPECT_EQ(panel.ClipLight().RowOffset(), kRedRow);
    EXPECT_EQ(panel.ClipLight().Column(), kDimmedColumn);
    EXPECT_EQ(panel.StatusPanel().Text().toStdString(),
              "Loading nidaq drivers...\r\nStarting Directsound Driver...\r\n");
    EXPECT_EQ(panel.GetDisplayLink()->mode(), 0);
    // The template's size, in the dialog font's units.
    const DialogBaseUnits base = BaseUnitsOf(DialogFont());
    EXPECT_EQ(panel.size(), DialogUnitsToPixels(0, 0, 188, 104, base).size());
    EXPECT_EQ(panel.ControlRect(kRecordingLightId), DialogUnitsToPixels(3, 6, 10, 10, base));
    // The lights touch: the first starts at 3 and is 10 units wide, so the second starts at 13.
    EXPECT_EQ(panel.ControlRect(kClipLightId), DialogUnitsToPixels(13, 6, 10, 10, base));
}

TEST(BirdPanelTest, LightsNameAndForwardedSettings) {
    CwbBirdPanel panel;
    panel.SetRecordingLight(true);
    EXPECT_EQ(panel.RecordingLight().Column(), kLitColumn);
    panel.SetRecordingLight(false);
    EXPECT_EQ(panel.RecordingLight().Column(), kDimmedColumn);
    // No events are processed after this, so the flash cannot time out before the checks.
    panel.FlashClipLight();
    EXPECT_EQ(panel.ClipLight().Column(), kLitColumn);
    EXPECT_TRUE(panel.ClipLight().Flashing());
    EXPECT_EQ(panel.RecordingLight().Column(), kDimmedColumn);

    panel.SetBirdName("Nightingale");
    EXPECT_EQ(panel.BirdName().toStdString(), "Nightingale");

    // Without a view, nothing takes the setting; with one, the view shown takes it.
    panel.ForwardToDisplay(15, 7);
    // 500 is the value from before any setting arrived. The call above had no view to go to, so it
    // left this one unchanged.
    EXPECT_EQ(panel.ScrollingView().samplesPerPixel(), 500);
    panel.ShowDisplay(1, 1);
    panel.ForwardToDisplay(15, 7);
    EXPECT_EQ(panel.ScrollingView().samplesPerPixel(), 7);
    // The hidden view keeps its 500: a setting goes to the shown view and is not spread to both.
    EXPECT_EQ(panel.PlotView().samplesPerPixel(), 500);
}

// A panel size to resize to, down to 0 x 0, where the computed widths and heights would turn
// negative without clamping.
struct ResizeCase {
    int width;
    int height;
};

TEST(BirdPanelTest, ResizingMovesTheRightAndBottomEdgesAndTheShownViewFollowsAtTheNextSwitch) {
    const ResizeCase cases[] = {{500, 300}, {200, 120}, {40, 30}, {0, 0}};
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A fresh panel for each row, so that the rectangles taken before the resize come from the
        // starting layout and not from the previous row's size.
        PanelBird bird;
        CwbBirdPanel& panel = bird.panel;
        panel.show();
        panel.ShowDisplay(1, 1);
        const QRect before = panel.ShownRect();
        const QRect name = panel.ControlRect(kNameLabelId);
        const QRect frame = panel.ControlRect(kHeaderFrameId);
        const QRect area = panel.ControlRect(kDisplayAreaId);
        panel.resize(c.width, c.height);
        // Lets pending resize and layout events run, so that the geometry read below has settled.
        QApplication::processEvents();
        // The expected rectangles below are computed from c, so they mean nothing if the panel
        // took another size.
        ASSERT_EQ(panel.size(), QSize(c.width, c.height));

        const QRect newName = panel.ControlRect(kNameLabelId);
        EXPECT_EQ(newName.topLeft(), name.topLeft());
        EXPECT_EQ(newName.height(), name.height());
        // The label ends 10 pixels before the panel's right edge: with its left at 30, a 500-pixel
        // panel gives 460, and a 40-pixel one gives 0.
        EXPECT_EQ(newName.width(), std::max(0, c.width - 10 - name.left()));
        const QRect newFrame = panel.ControlRect(kHeaderFrameId);
        EXPECT_EQ(newFrame.topLeft(), frame.topLeft());
        // Unlike the label, the frame reaches the right edge with no margin.
        EXPECT_EQ(newFrame.width(), std::max(0, c.width - frame.left()));
        const QRect expectedArea(area.topLeft(), QSize(std::max(0, c.width - area.left()),
                                                       std::max(0, c.height - area.top())));
        EXPECT_EQ(panel.ControlRect(kDisplayAreaId), expectedArea);
        EXPECT_EQ(panel.DisplayRect(), expectedArea);
        // The waveform keeps its old place until the display is switched.
        EXPECT_EQ(panel.ShownRect(), before);
        panel.ShowDisplay(2, 2);
        EXPECT_EQ(panel.ShownRect(), expectedArea);
        EXPECT_EQ(panel.PlotView().width(), expectedArea.width());
        EXPECT_EQ(panel.PlotView().height(), expectedArea.height());
        // Blocks still come and are drawn (or, with no room, not) without harm.
        bird.Feed(Swell(2048, 50, 12000));
        // Samples are counted even when the view has no area to draw them in, as in the 0 x 0 row.
        EXPECT_EQ(panel.PlotView().SamplesProcessed(), 2048u);
        const QImage picture = panel.grab().toImage();
        // Grabbing an empty widget gives a null image, whose size is 0 x 0, so the last row holds
        // as well.
        EXPECT_EQ(picture.size(), QSize(c.width, c.height));
    }
}

TEST(StatusPanelTest, LinesAccumulateUntilClearedAndAreDrawnCyanOnBlackInsideTheInset) {
    CwbStatusPanel status;
    // Removes the lines a new panel starts with, so the text below holds nothing but what is added
    // here.
    status.ClearStatusLines();
    EXPECT_TRUE(status.Text().isEmpty());
    // False leaves the line open, so the next text continues it; true ends it with a carriage
    // return and line feed.
    status.AddStatusLine("starting input: Mono In", false);
    status.AddStatusLine(" (complete) ", true);
    status.AddStatusLine("*STOPPED*", true);
    EXPECT_EQ(status.Text().toStdString(), "starting input: Mono In (complete) \r\n*STOPPED*\r\n");
    EXPECT_EQ(status.Lines().size(), 3);

    status.resize(220, 60);
    // In RGB32 a pixel reads back with alpha 0xFF, so black is exactly 0xFF000000.
    const QImage shot = status.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int cyan = 0;
    int lastTextRow = -1;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            // A border of four pixels: columns 0 to 3 and 216 to 219 when the picture is 220 wide.
            const bool inset = x < 4 || y < 4 || x >= shot.width() - 4 || y >= shot.height() - 4;
            if (inset) {
                ASSERT_EQ(pixel, 0xFF000000u) << x << "," << y;
            } else if (pixel != 0xFF000000u) {
                // Text: blue and green alike, no red (antialiased cyan on black).
                EXPECT_EQ(qRed(pixel), 0) << x << "," << y;
                EXPECT_EQ(qGreen(pixel), qBlue(pixel)) << x << "," << y;
                // Counts pixels above half brightness; the faint edges of antialiased letters are
                // left out.
                cyan += qGreen(pixel) > 128 ? 1 : 0;
                // Rows are scanned from the top, so the last value kept is the lowest row with
                // text. With no text it stays -1 and fails the check below.
                lastTextRow = y;
            }
        }
    }
    EXPECT_GT(cyan, 50);
    // Two lines of text, the second below the first (no word wrap makes a third).
    const int lineHeight = QFontMetrics(DialogFont()).height();
    // With a font height of 15, the lowest text row must lie between 20 and 33, inside the second
    // line.
    EXPECT_GT(lastTextRow, 4 + lineHeight);
    EXPECT_LT(lastTextRow, 4 + 2 * lineHeight);
}

}  // namespace
}  // namespace warblex::pages
