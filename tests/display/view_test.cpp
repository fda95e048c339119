/*
 * Feeds blocks of known samples to the scrolling and the plot view and checks the pixels of the
 * resulting back buffer. Most tests build a view with MakeView, publish a block through a recorder
 * with Show, take the picture with CopyBackBuffer and count pixels by colour, which works because
 * trace, threshold lines, status text and counter each have their own colour. The views keep state
 * between blocks, such as partial columns, the sample count and the recorder whose status is
 * shown, so the order of the calls within a test matters. The rasteriser itself is tested first,
 * since the pixel counts rest on its rule that a line leaves out its end point.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "display/glyph_text.h"
#include "display/raster.h"
#include "display/raster_surface.h"
#include "display/scrolling_waveform_view.h"
#include "display/sweep_trace.h"
#include "display/waveform_plot_view.h"
#include "recording/slave_recorder.h"
#include "tests/display/view_fixture.h"
#include "tests/platform/allocation_count.h"

namespace warblex::display::test {
namespace {

// Mode 3 shows no status text, so tests that look at the trace or the lines alone use it.
constexpr int32_t kMode1 = 1, kMode2 = 2, kMode3 = 3;

// Gives a view that is ready for Show. The size is needed before anything can be drawn, and the
// scale replaces the start value of 500 samples per pixel.
std::unique_ptr<VisualizationViewBase> MakeView(bool plot, int32_t width, int32_t height,
                                                int32_t samplesPerPixel) {
    std::unique_ptr<VisualizationViewBase> view;
    if (plot)
        view = std::make_unique<WaveformPlotView>();
    else
        view = std::make_unique<ScrollingWaveformView>();
    view->OnSizeMessage(width, height);
    view->SetParameter(VisualizationViewBase::kSamplesPerPixelParameter, samplesPerPixel);
    return view;
}

QRect Row(const QImage& image, int y) {
    return QRect(0, y, image.width(), 1);
}

// The order of the two ends matters: from (1, 1) to (4, 1) x = 1 to 3 are lit, and backwards x = 4
// to 2. A path of joined lines therefore paints each joint once and leaves its last point dark,
// which the pixel counts in the view tests rely on.
TEST(RasterTest, LinesCoverTheirStartNotTheirEndAndStayInsideTheImage) {
    struct Case {
        const char* name;
        int32_t x0, y0, x1, y1;
        PenStyle style;
        int32_t width;
        std::vector<QPoint> lit;
    };
    // `lit` lists the points in the order of drawing. A pen of width 3 adds one row on either side
    // of the line, a dotted one skips every second pixel, and a line that leaves the 6 by 6 image
    // is cut at its edge.
    const Case cases[] = {
        {"along x", 1, 1, 4, 1, PenStyle::Solid, 1, {{1, 1}, {2, 1}, {3, 1}}},
        {"backwards", 4, 1, 1, 1, PenStyle::Solid, 1, {{4, 1}, {3, 1}, {2, 1}}},
        {"column", 2, 4, 2, 1, PenStyle::Solid, 1, {{2, 4}, {2, 3}, {2, 2}}},
        {"diagonal", 0, 0, 3, 3, PenStyle::Solid, 1, {{0, 0}, {1, 1}, {2, 2}}},
        {"no length", 2, 2, 2, 2, PenStyle::Solid, 1, {}},
        {"dotted", 0, 2, 5, 2, PenStyle::Dotted, 1, {{0, 2}, {2, 2}, {4, 2}}},
        {"three wide",
         1,
         2,
         3,
         2,
         PenStyle::Solid,
         3,
         {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}}},
        {"clipped",
         -2,
         5,
         9,
         5,
         PenStyle::Solid,
         1,
         {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        {"outside", -5, -1, 20, -1, PenStyle::Solid, 1, {}},
    };
    for (const Case& c : cases) {
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(Qt::black);
        Raster raster(image);
        RasterSurface surface(GlyphText::StatusFont());
        surface.Begin(&raster);
        surface.DrawLine(c.x0, c.y0, c.x1, c.y1, c.style, c.width, {1, 2, 3});
        // The scan collects points row by row, so the expected ones are sorted by y and then x
        // before the two lists are compared.
        std::vector<QPoint> lit;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                if (image.pixel(x, y) == qRgb(1, 2, 3))
                    lit.push_back({x, y});
        std::vector<QPoint> expected = c.lit;
        std::sort(expected.begin(), expected.end(), [](QPoint a, QPoint b) {
            return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
        });
        EXPECT_EQ(lit, expected) << c.name;
    }
}

// The division 65535 / height is an integer one, and that can move a row. For height 200 it gives
// 327, so a threshold of 16384 lies at 49151 / 327 = 150.3, row 150, and its negative at 16383 /
// 327 = 50.1, row 50. With 327.675 the upper value would come to 149.999 and give row 149.
TEST(ViewPixelsTest, ThresholdLinesLieAtTheRowsOfPlusAndMinusTheThreshold) {
    struct Case {
        int32_t height, threshold, mode, upper, lower;
    };
    // k = 1 / (65535 / height); y+ = trunc((threshold + 32767) k), y- = trunc((32767 -
    // threshold) k).
    const Case cases[] = {
        {200, 16384, kMode3, 150, 50}, {200, 16384, kMode2, 150, 50}, {200, 16384, kMode1, 150, 50},
        {114, 30000, kMode3, 109, 4},  {300, 0, kMode3, 150, 150},
    };
    for (const Case& c : cases) {
        PeakSource source(c.threshold);
        // Ten samples at 500 per pixel complete no column, so no waveform is drawn over the lines.
        auto view = MakeView(false, 300, c.height, 500);
        Show(*view, source.recorder, std::vector<int16_t>(10, 0), c.mode);
        const QImage image = view->CopyBackBuffer();
        ASSERT_FALSE(image.isNull());
        for (const int32_t row : {c.upper, c.lower}) {
            // A dotted line: every few pixels along the whole row.
            const int onRow = CountPixels(image, kThresholdLine, Row(image, row));
            // In a row of 300 pixels, 60 to 200 red ones tell a dotted line from a missing or a
            // solid one, without fixing where the dots start.
            EXPECT_GE(onRow, image.width() / 5) << c.height << " " << c.threshold << " " << row;
            EXPECT_LE(onRow, image.width() * 2 / 3) << row;
        }
        // With a threshold of 0 both lines fall on row 150, which must be counted once.
        const int onLines =
            CountPixels(image, kThresholdLine, Row(image, c.upper)) +
            (c.upper != c.lower ? CountPixels(image, kThresholdLine, Row(image, c.lower)) : 0);
        EXPECT_EQ(CountPixels(image, kThresholdLine), onLines) << "red only on the two rows";
    }
}

TEST(ViewPixelsTest, EachModeShowsItsStatusLinesAndAlwaysTheCounter) {
    struct Case {
        const char* recorder;
        int32_t mode;
        bool lines, text;
    };
    // Lines need a peak recorder and a mode from 1 to 3, text needs mode 1 or 2 with any of the
    // recorders. Mode 4 shows neither, but the counter is still there.
    const Case cases[] = {
        {"peak", kMode1, true, true},     {"peak", kMode2, true, true},
        {"peak", kMode3, true, false},    {"peak", 4, false, false},
        {"direct", kMode1, false, true},  {"direct", kMode2, false, true},
        {"direct", kMode3, false, false}, {"slave", kMode1, false, true},
        {"slave", kMode2, false, true},   {"slave", kMode3, false, false},
    };
    for (const Case& c : cases) {
        PeakSource peak(20000);
        DirectRecorder direct;
        SlaveRecorder slave;
        // The cast gives the inner choice the common base as its type, because the direct and the
        // slave recorder do not convert to each other. All branches are references, so no recorder
        // is copied.
        SampleBlock& source = std::string(c.recorder) == "peak" ? peak.recorder
                              : std::string(c.recorder) == "direct"
                                  ? static_cast<SampleBlock&>(direct)
                                  : slave;
        auto view = MakeView(true, 400, 200, 1);
        Show(*view, source, std::vector<int16_t>(400, 0), c.mode);
        const QImage image = view->CopyBackBuffer();
        ASSERT_FALSE(image.isNull());
        const QRect strip(0, 200 - VisualizationViewBase::kCounterHeight, 400,
                          VisualizationViewBase::kCounterHeight);
        const QRect above(0, 0, 400, strip.top());
        EXPECT_EQ(CountPixels(image, kThresholdLine) > 0, c.lines) << c.recorder << c.mode;
        EXPECT_EQ(CountPixels(image, kStatusText) > 0, c.text) << c.recorder << c.mode;
        // The counter's colour is darker than that of the status text, so the two are counted
        // separately even though both views of the picture may hold text.
        EXPECT_GT(CountPixels(image, kCounterText, strip), 0) << c.recorder << c.mode;
        EXPECT_EQ(CountPixels(image, kCounterText, above), 0) << c.recorder << c.mode;
    }
}

TEST(ViewPixelsTest, TheCounterIsRightAlignedInTheBottomStripAndCountsEverySample) {
    DirectRecorder source;
    auto view = MakeView(false, 300, 100, 500);
    // At 500 samples per pixel neither 100 nor 150 samples complete a column, so the picture holds
    // no waveform.
    Show(*view, source, std::vector<int16_t>(100, 0), kMode3);
    view->Feed(nullptr, kMode3, true);  // an end of stream does not reset the count
    Show(*view, source, std::vector<int16_t>(50, 0), kMode3);
    EXPECT_EQ(view->SamplesProcessed(), 150u);
    const QImage image = view->CopyBackBuffer();

    // The strip holds exactly the counter's text, drawn from the right edge.
    QImage expected(300, 100, QImage::Format_RGB32);
    // The expected strip is drawn with the same font into a box from row 86 to row 100. Comparing
    // the whole strip also shows that its background is black and that nothing else reaches into
    // it.
    expected.fill(Qt::black);
    Raster raster(expected);
    GlyphText::StatusFont().Draw(raster, " samples processed: 150 ", Raster::Rgb(0, 200, 200), 0,
                                 86, 300, 100, kAlignRight);
    const QRect strip(0, 86, 300, 14);
    EXPECT_EQ(image.copy(strip), expected.copy(strip));
    // x only grows, so the last hit is the rightmost column with ink; -1 would mean that there is
    // no text.
    int rightmost = -1;
    for (int x = 0; x < 300; ++x)
        if (CountPixels(image, kCounterText, QRect(x, 86, 1, 14)) > 0)
            rightmost = x;
    // The text ends in a space: its last ink lies a few pixels left of the edge.
    EXPECT_GE(rightmost, 290);
    EXPECT_LT(rightmost, 299);
}

TEST(ViewPixelsTest, AColumnOfMostNegativeSamplesIsDrawnOnTheTopRow) {
    DirectRecorder source;
    // Four samples per pixel make each group of four samples exactly one column.
    auto view = MakeView(false, 300, 100, 4);
    Show(*view, source, std::vector<int16_t>(4, -32768), kMode3);
    QImage image = view->CopyBackBuffer();
    // From the start at half height up to the column's one row, 0, at x = 0. A line covers
    // its start and not its end, so the path's last point, the column itself, is not drawn yet.
    for (int y = 1; y <= 50; ++y)
        EXPECT_EQ(image.pixel(0, y), kScrollingPen) << y;
    EXPECT_EQ(CountPixels(image, kScrollingPen), 50);
    // Two more columns, at the bottom row and at half height: the path now leaves the first
    // column from the top row and the second from the bottom row.
    Show(*view, source, std::vector<int16_t>{32767, 32767, 32767, 32767, 0, 0, 0, 0}, kMode3);
    image = view->CopyBackBuffer();
    // At height 100 a value of 32767 maps to row 65535 * 100 / 65536 = 99 and 0 maps to row 50.
    // Row 99 belongs to the counter's strip, but the counter is right-aligned and leaves x = 1
    // free. The point (2, 50) ends the path and stays black.
    EXPECT_EQ(image.pixel(0, 0), kScrollingPen);
    EXPECT_EQ(image.pixel(1, 99), kScrollingPen);
    EXPECT_EQ(image.pixel(2, 50), qRgb(0, 0, 0));
}

TEST(ViewPixelsTest, PlotAtOneSamplePerPixelDrawsOnlyTheFirstWidthSamplesOfABlock) {
    DirectRecorder source;
    auto view = MakeView(true, 300, 200, 1);
    // 300 samples at 0 (row 32767 / 327 = 100), then 700 at -32768 (row 0) that are not drawn.
    std::vector<int16_t> block(1000, -32768);
    // The tail has a level of its own, so that samples drawn beyond the first 300 would show up in
    // row 0.
    std::fill(block.begin(), block.begin() + 300, int16_t{0});
    Show(*view, source, block, kMode3);
    QImage image = view->CopyBackBuffer();
    // A line through the 300 points: every pixel but the last point's.
    EXPECT_EQ(CountPixels(image, kPlotPen, Row(image, 100)), 299);
    // The same count over the whole picture shows that no trace pixel lies outside row 100.
    EXPECT_EQ(CountPixels(image, kPlotPen), 299);
    // The sweep wrapped: the next block overwrites the trace from x = 0 (points 0 to 9 at row
    // 0, then a steep line down to point 10, then on along row 100).
    Show(*view, source, std::vector<int16_t>(10, -32768), kMode3);
    image = view->CopyBackBuffer();
    // The nine short lines between points 0 and 9 light x = 0 to 8, and the steep line starts at x
    // = 9, which makes 10. On row 100 the old trace is left from x = 10 to 298, which makes 289.
    EXPECT_EQ(CountPixels(image, kPlotPen, Row(image, 0)), 10);
    EXPECT_EQ(CountPixels(image, kPlotPen, Row(image, 100)), 289);
}

TEST(ViewPixelsTest, APlotWiderThanItsTraceDrawsTwentyFiveHundredPoints) {
    DirectRecorder source;
    auto view = MakeView(true, 3000, 50, 1);
    // 4000 samples are more than the 2500 points of a trace, so the trace is filled completely and
    // the rest of the block is not drawn.
    Show(*view, source, std::vector<int16_t>(4000, 0), kMode3);
    const QImage image = view->CopyBackBuffer();
    ASSERT_EQ(image.width(), 3000);
    EXPECT_EQ(CountPixels(image, kPlotPen, QRect(0, 0, SweepTrace::kPointCount, 50)),
              SweepTrace::kPointCount - 1);
    EXPECT_EQ(CountPixels(image, kPlotPen, QRect(SweepTrace::kPointCount, 0, 500, 50)), 0);
}

TEST(ViewPixelsTest, ScrollingMovesOnePixelLeftPerSamplesPerPixelSamples) {
    DirectRecorder source;
    auto view = MakeView(false, 300, 120, 500);
    // Column i is flat at its own level, so that neighbouring columns differ.
    std::vector<int16_t> signal;
    // 300 columns fill the width and one more moves the picture. The levels stay between -30000
    // and 29999, so they fit 16 bits.
    for (int column = 0; column < 301; ++column)
        signal.insert(signal.end(), 500, static_cast<int16_t>((column * 7919) % 60000 - 30000));
    // Feeds a stretch of the signal in blocks of at most 2048 samples. That is 4 columns and 48
    // samples over, so columns are also built across block borders.
    const auto feedSamples = [&](size_t from, size_t count) {
        for (size_t done = 0; done < count; done += 2048) {
            const size_t n = std::min<size_t>(2048, count - done);
            Show(*view, source,
                 std::vector<int16_t>(signal.begin() + static_cast<long>(from + done),
                                      signal.begin() + static_cast<long>(from + done + n)),
                 kMode3);
        }
    };
    // The counter's strip is left out, because its number changes with each block even when the
    // waveform stands still.
    const QRect picture(0, 0, 300, 120 - VisualizationViewBase::kCounterHeight);
    feedSamples(0, 300 * 500);
    const QImage full = view->CopyBackBuffer().copy(picture);
    feedSamples(300 * 500, 499);
    EXPECT_EQ(view->CopyBackBuffer().copy(picture), full) << "499 samples make no column";
    // This sample completes the column begun by the 499 before it.
    feedSamples(300 * 500 + 499, 1);
    const QImage moved = view->CopyBackBuffer().copy(picture);
    EXPECT_NE(moved, full);
    // x = 0 also holds the line from the start at half height, and the newest column ends the
    // path (whose last point is not drawn); in between the picture moved one pixel left.
    EXPECT_EQ(moved.copy(1, 0, 297, picture.height()), full.copy(2, 0, 297, picture.height()));
}

TEST(ViewPixelsTest, TheStatusComesFromTheFirstRecorderSinceTheLastEndOfStream) {
    PeakSource peak(20000);  // draws lines in mode 3
    DirectRecorder direct;   // draws nothing in mode 3
    struct Step {
        SampleBlock* source;  // null: an end of stream
        bool lines;           // after this step
    };
    // One view goes through all steps. The peak recorder comes first, so its lines stay while the
    // direct recorder feeds, and the end of stream leaves the picture as it is. Then the direct
    // recorder is first: the lines vanish, and the peak recorder cannot bring them back until the
    // next end of stream.
    const Step steps[] = {
        {&peak.recorder, true},  {&direct, true},  {nullptr, true},        {&direct, false},
        {&peak.recorder, false}, {nullptr, false}, {&peak.recorder, true},
    };
    auto view = MakeView(false, 200, 100, 10);
    const std::vector<int16_t> block(100, 0);
    int index = 0;
    for (const Step& step : steps) {
        if (step.source == nullptr)
            view->Feed(nullptr, kMode3, true);
        else
            Show(*view, *step.source, block, kMode3);
        EXPECT_EQ(CountPixels(view->CopyBackBuffer(), kThresholdLine) > 0, step.lines) << index;
        ++index;
    }
}

// Each case runs on a new view of either kind and must leave it with neither a picture nor a
// repaint request.
TEST(ViewPixelsTest, WhereThereIsNothingToDrawNothingIsDrawn) {
    struct Case {
        const char* name;
        std::function<void(VisualizationViewBase&, SampleBlock&)> run;
    };
    const std::vector<int16_t> block(64, 1000);
    const Case cases[] = {
        {"no block and no source", [](auto& view, auto&) { view.Feed(nullptr, kMode1, false); }},
        {"after the end of stream",
         [&](auto& view, auto& source) {
             // The first block does draw. Its picture and its request are removed, so that
             // whatever is found afterwards must come from the two calls without a block.
             Show(view, source, block, kMode1);
             view.ReleaseBackBuffer();
             view.TakeRepaintRequest();
             view.Feed(nullptr, kMode1, true);
             view.Feed(nullptr, kMode1, false);
         }},
        {"destroyed",
         [&](auto& view, auto& source) {
             view.OnDestroy();
             Show(view, source, block, kMode1);
         }},
        {"destroyed while shown",
         [&](auto& view, auto& source) {
             Show(view, source, block, kMode1);
             view.TakeRepaintRequest();
             view.OnDestroy();
             Show(view, source, block, kMode1);
             // Neither a new size nor another block may bring a destroyed view back to life.
             view.OnSizeMessage(50, 50);
             Show(view, source, block, kMode1);
         }},
        {"zero by zero",
         [&](auto& view, auto& source) {
             view.OnSizeMessage(0, 0);
             Show(view, source, block, kMode1);
         }},
        {"no height",
         [&](auto& view, auto& source) {
             view.OnSizeMessage(80, 0);
             Show(view, source, block, kMode1);
         }},
        {"never sized", [&](auto& view, auto& source) { Show(view, source, block, kMode1); }},
    };
    for (const bool plot : {false, true}) {
        for (const Case& c : cases) {
            PeakSource source(100);
            std::unique_ptr<VisualizationViewBase> view;
            if (plot)
                view = std::make_unique<WaveformPlotView>();
            else
                view = std::make_unique<ScrollingWaveformView>();
            // This case must reach its block without any size message, so the name decides whether
            // the view gets one.
            if (std::string(c.name) != "never sized")
                view->OnSizeMessage(40, 30);
            c.run(*view, source.recorder);
            EXPECT_TRUE(view->CopyBackBuffer().isNull()) << c.name << plot;
            EXPECT_FALSE(view->TakeRepaintRequest()) << c.name << plot;
        }
    }
}

TEST(ViewPixelsTest, PaintCopiesTheLastPictureOrFillsBlackAndNothingOnceDestroyed) {
    PeakSource source(100);
    ScrollingWaveformView view;
    view.OnSizeMessage(60, 40);
    const auto paint = [&] {
        QImage target(60, 40, QImage::Format_RGB32);
        // White is a colour the view does not fill with, so the target shows whether Paint filled
        // it with black, copied a picture or left it alone.
        target.fill(Qt::white);
        QPainter painter(&target);
        view.Paint(painter);
        // The return value is made before the local painter is destroyed, so painting is ended by
        // hand first.
        painter.end();
        return target;
    };
    QImage black(60, 40, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(paint(), black);
    Show(view, source.recorder, std::vector<int16_t>(600, 5000), kMode1);
    EXPECT_TRUE(view.TakeRepaintRequest());
    EXPECT_FALSE(view.TakeRepaintRequest());  // once per block drawn
    const QImage picture = view.CopyBackBuffer();
    ASSERT_FALSE(picture.isNull());
    EXPECT_NE(picture, black);
    EXPECT_EQ(paint(), picture);
    view.OnSizeMessage(30, 20);  // a resize releases the picture
    EXPECT_TRUE(view.CopyBackBuffer().isNull());
    Show(view, source.recorder, std::vector<int16_t>(10, 0), kMode1);
    // The next block makes a new picture in the new size.
    EXPECT_EQ(view.CopyBackBuffer().size(), QSize(30, 20));
    view.OnDestroy();
    QImage white(60, 40, QImage::Format_RGB32);
    white.fill(Qt::white);
    // The target is still white: a destroyed view does not even fill it with black.
    EXPECT_EQ(paint(), white);
}

// A view shown by a window that repaints every so often draws at most once in that period;
// the blocks in between still go into its picture, which the next drawing shows whole.
TEST(ViewPixelsTest, BlocksWithinTheDrawIntervalAreTakenAndDrawnWithTheNextPicture) {
    for (const bool plot : {false, true}) {
        SCOPED_TRACE(plot ? "plot" : "scrolling");
        DirectRecorder source;
        std::vector<int16_t> first(600), second(600);
        for (size_t i = 0; i < first.size(); ++i) {
            // The subtraction is unsigned and wraps below zero, and the cast to 16 bits restores
            // the sign: i = 0 gives -20000 and i = 30 gives 29310 - 20000 = 9310.
            first[i] = static_cast<int16_t>((i * 977) % 40000 - 20000);
            second[i] = static_cast<int16_t>((i * 331) % 50000 - 25000);
        }
        // The reference takes the same two blocks with no interval set. At 2 samples per pixel
        // each block of 600 covers the full width of 300.
        auto everyBlock = MakeView(plot, 300, 120, 2);
        Show(*everyBlock, source, first, kMode3);
        Show(*everyBlock, source, second, kMode3);
        const QImage bothDrawn = everyBlock->CopyBackBuffer();

        auto limited = MakeView(plot, 300, 120, 2);
        // An hour cannot pass during the test, so the second block surely falls within the
        // interval. The first one is drawn in spite of it, as there is no earlier drawing.
        limited->SetMinimumDrawInterval(std::chrono::hours(1));
        Show(*limited, source, first, kMode3);
        const QImage firstOnly = limited->CopyBackBuffer();
        EXPECT_TRUE(limited->TakeRepaintRequest());
        Show(*limited, source, second, kMode3);
        EXPECT_EQ(limited->CopyBackBuffer(), firstOnly) << "drawn again within the interval";
        EXPECT_FALSE(limited->TakeRepaintRequest());
        EXPECT_EQ(limited->SamplesProcessed(), 1200u);

        limited->SetMinimumDrawInterval(std::chrono::nanoseconds(0));
        // An empty block adds no samples but makes the view draw, now that the interval is zero.
        // The picture must match the reference in full, including the counter at 1200.
        Show(*limited, source, {}, kMode3);
        EXPECT_EQ(limited->CopyBackBuffer(), bothDrawn) << "the skipped block is not in it";
    }
}

TEST(ViewPixelsTest, SamplesPerPixelIsParameterFifteen) {
    struct Case {
        int32_t id, value, columns;
    };
    // Eight samples: two columns at 4 per pixel, eight at 1, none at the start value 500.
    const Case cases[] = {{15, 4, 2}, {15, 1, 8}, {14, 4, 0}, {16, 4, 0}};
    for (const Case& c : cases) {
        DirectRecorder source;
        ScrollingWaveformView view;
        view.OnSizeMessage(100, 100);
        view.SetParameter(c.id, c.value);
        Show(view, source, std::vector<int16_t>(8, -32768), kMode3);
        const QImage image = view.CopyBackBuffer();
        int rightmost = -1;
        for (int x = 0; x < image.width(); ++x)
            if (CountPixels(image, kScrollingPen, QRect(x, 0, 1, image.height())) > 0)
                rightmost = x;
        // The path ends at the last column; its very last point is not drawn.
        if (c.columns == 0) {
            EXPECT_EQ(rightmost, -1) << c.id << " " << c.value;
        } else {
            // Two columns lie at x = 0 and 1. As the last point is not drawn, the rightmost ink
            // may be at either of them; for eight columns it is at 6 or 7.
            EXPECT_GE(rightmost, c.columns - 2) << c.id << " " << c.value;
            EXPECT_LE(rightmost, c.columns - 1) << c.id << " " << c.value;
        }
    }
}

TEST(ViewPixelsTest, DrawingABlockAllocatesNothing) {
    for (const bool plot : {false, true}) {
        for (const int32_t mode : {kMode1, kMode2, kMode3}) {
            PeakSource source(12000);
            // At 20 samples per pixel a block makes about 102 columns, so the 320 columns are full
            // in the fourth block. The measured blocks thus cover both filling and scrolling.
            auto view = MakeView(plot, 320, 160, plot ? 1 : 20);
            std::vector<int16_t> block(2048);
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<int16_t>((static_cast<int>(i) * 331) % 40000 - 20000);
            Show(*view, source.recorder, block, mode);  // makes the back buffer
            // Counting starts after the first block, which may allocate. Show only stores a
            // pointer to the samples and their size, so the measured blocks bring no allocation of
            // their own.
            const size_t before = platform_test::AllocationsOnThisThread();
            for (int i = 0; i < 20; ++i)
                Show(*view, source.recorder, block, mode);
            EXPECT_EQ(platform_test::AllocationsOnThisThread() - before, 0u)
                << (plot ? "plot" : "scrolling") << " mode " << mode;
        }
    }
}

}  // namespace
}  // namespace warblex::display::test
