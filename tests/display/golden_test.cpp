/*
 * Draws a synthetic song through the real views and compares the final pictures with images kept
 * on disk. Song is computed from fixed numbers, Draw feeds it block by block as a recorder would,
 * and DifferingShare measures how far the result is from the kept image. In update mode the
 * pictures are saved instead and nothing is compared.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/scrolling_waveform_view.h"
#include "display/waveform_plot_view.h"
#include "tests/display/view_fixture.h"

namespace warblex::display::test {
namespace {

// One second of a made-up song: a tone whose pitch rises, in three notes that swell and fade,
// over a little deterministic noise.
std::vector<int16_t> Song() {
    std::vector<int16_t> samples(44100);
    uint32_t noise = 12345;
    double phase = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        // Adding up the phase step by step keeps the tone continuous while its frequency climbs
        // from 600 to 1500 Hz.
        phase += 2.0 * M_PI * (600.0 + 900.0 * t) / 44100.0;
        const double note = std::fmod(t, 1.0 / 3.0) * 3.0;  // 0..1 within each note
        const double envelope = std::sin(M_PI * note);
        // Unsigned arithmetic wraps at 32 bits by definition, so the same noise comes out on each
        // run.
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (static_cast<double>(noise >> 16) / 65535.0 - 0.5) * 1200.0;
        // The peak is at most 26000 + 600 = 26600, which fits 16 bits without clipping.
        samples[i] = static_cast<int16_t>(std::lround(26000.0 * envelope * std::sin(phase) + hiss));
    }
    return samples;
}

struct Golden {
    const char* name;
    bool plot;
    int32_t samplesPerPixel;
    int32_t mode;
};

QImage Draw(const Golden& g) {
    std::unique_ptr<VisualizationViewBase> view;
    if (g.plot)
        view = std::make_unique<WaveformPlotView>();
    else
        view = std::make_unique<ScrollingWaveformView>();
    view->OnSizeMessage(400, 150);
    view->SetParameter(VisualizationViewBase::kSamplesPerPixelParameter, g.samplesPerPixel);
    PeakSource source(12000);
    const std::vector<int16_t> song = Song();
    // 44100 samples make 21 blocks of 2048 and a last one of 1092. At 110 samples per pixel they
    // fill 400 columns, the whole width of a scrolling view.
    for (size_t done = 0; done < song.size(); done += 2048) {
        const size_t n = std::min<size_t>(2048, song.size() - done);
        Show(*view, source.recorder,
             std::vector<int16_t>(song.begin() + static_cast<long>(done),
                                  song.begin() + static_cast<long>(done + n)),
             g.mode);
    }
    return view->CopyBackBuffer();
}

// Share of pixels that differ by more than a little in any channel.
double DifferingShare(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                         std::abs(qBlue(p) - qBlue(q)) > 8;
        }
    }
    return static_cast<double>(differing) / (a.width() * a.height());
}

// Pictures looked at once and kept in golden/; WARBLEX_UPDATE_GOLDEN=1 writes them anew.
// Text may be rasterised a little differently by another font library, so up to 1% of the
// pixels may differ.
TEST(GoldenPictureTest, EachViewInEachModeLooksAsKept) {
    const Golden goldens[] = {
        {"scrolling_mode1", false, 110, 1}, {"scrolling_mode2", false, 110, 2},
        {"scrolling_mode3", false, 110, 3}, {"plot_mode1", true, 4, 1},
        {"plot_mode2", true, 4, 2},         {"plot_mode3", true, 4, 3},
    };
    // It is enough that the variable exists: a value of 0 turns updating on as well.
    const bool update = std::getenv("WARBLEX_UPDATE_GOLDEN") != nullptr;
    for (const Golden& g : goldens) {
        const QImage picture = Draw(g);
        ASSERT_FALSE(picture.isNull()) << g.name;
        const QString path = QStringLiteral(WARBLEX_DISPLAY_GOLDEN_DIR "/%1.png").arg(g.name);
        if (update) {
            EXPECT_TRUE(picture.save(path)) << path.toStdString();
            continue;
        }
        const QImage kept(path);
        ASSERT_FALSE(kept.isNull()) << "missing " << path.toStdString();
        ASSERT_EQ(kept.size(), picture.size()) << g.name;
        // An image loaded from a file may have another pixel format than the drawn one, so both
        // are brought to the same format first.
        const double share = DifferingShare(picture.convertToFormat(QImage::Format_RGB32),
                                            kept.convertToFormat(QImage::Format_RGB32));
        // A picture has 400 * 150 = 60000 pixels, so 600 may differ. A larger difference is
        // recorded without ending the test, and the remaining pictures are still compared.
        if (share > 0.01) {
            const QString actual =
                QDir::tempPath() +
                QStringLiteral("/warblex-display-%1-%2.png").arg(getpid()).arg(g.name);
            // The process id in the name keeps the pictures of parallel runs apart.
            picture.save(actual);
            ADD_FAILURE() << g.name << ": " << share * 100 << "% of pixels differ; drawn "
                          << actual.toStdString();
        }
    }
}

}  // namespace
}  // namespace warblex::display::test
