#pragma once

#include <QColor>
#include <QImage>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <span>

#include "display/glyph_text.h"
#include "display/raster.h"
#include "display/raster_surface.h"
#include "platform/critical_section.h"
#include "recording/visualization_view.h"

class QPainter;

namespace warblex {
class SampleBlock;
}

namespace warblex::display {

// The window of a waveform display, without being a widget: the bird panel wraps it in one and
// passes on its size, paint and destroy messages. Each block fed is drawn at once, on the audio
// thread that delivered it, into a back buffer image: the signal (by the derived view), the
// status of the recorder that feeds it and a "samples processed" counter in a 14-pixel strip at
// the bottom. The GUI thread only copies that image to the screen when it paints.
//
// Threads and locks: Feed runs on the audio thread inside the recorder's lock and the display
// link's lock and takes the view's lock (recorder, then link, then view); the messages arrive
// on the GUI thread and take the view's lock. Feed never waits for the GUI thread: it raises a
// repaint request that the widget polls (TakeRepaintRequest). Nothing in Feed allocates; the
// back buffer is made on the first draw after a resize.
//
// A QGuiApplication must exist before a view is made (its font).
class VisualizationViewBase : public VisualizationView {
  public:
    // SetParameter identifier of the samples condensed into one column or point.
    static constexpr int32_t kSamplesPerPixelParameter = 15;
    // Height of the counter strip at the bottom of the view.
    static constexpr int32_t kCounterHeight = 14;
    // Sizes beyond this are taken as this: the row mapping's 32-bit arithmetic holds up to it.
    static constexpr int32_t kMaxSide = 32767;

    VisualizationViewBase();
    ~VisualizationViewBase() override;
    VisualizationViewBase(const VisualizationViewBase&) = delete;
    VisualizationViewBase& operator=(const VisualizationViewBase&) = delete;

    // VisualizationView, audio thread: draws `block` (or, with none, the picture so far) in
    // `displayMode`; an end of stream forgets the recorder that fed the view.
    void Feed(SampleBlock* block, int32_t displayMode, bool endOfStream) override;
    // Frees the back buffer; the next draw makes a new one. Any thread.
    void ReleaseBackBuffer() override;

    // GUI thread: the new client size in pixels. The back buffer is released and the derived
    // view resizes its drawing state (which allocates).
    void OnSizeMessage(int32_t width, int32_t height);
    // GUI thread: draws the back buffer at (0, 0), or fills the view black when there is none;
    // nothing once destroyed.
    void Paint(QPainter& painter);
    // GUI thread: the window is gone; the view releases its drawing objects and draws nothing
    // afterwards.
    void OnDestroy();
    // GUI thread: true once after each block drawn since the last call.
    bool TakeRepaintRequest();
    // GUI thread: kSamplesPerPixelParameter sets the samples per column or point; other
    // identifiers do nothing.
    virtual void SetParameter(int32_t id, int32_t value);
    // The pen the signal is drawn with: solid, one pixel wide, in `color`.
    void SetPenColor(QColor color);
    // Any thread: blocks that arrive within `interval` of the last picture drawn only update
    // the signal's state (columns, points, counter); the picture is drawn again with the first
    // block after the interval. A window that shows the picture at most every so often sets it
    // to that period, so that audio faster than real time (a file replayed, the fast clock)
    // does not draw pictures nobody sees. Zero (the default) draws every block.
    void SetMinimumDrawInterval(std::chrono::nanoseconds interval);

    // A copy of the last picture drawn, or a null image when there is none.
    QImage CopyBackBuffer() const;
    // Samples fed since construction (never reset).
    uint32_t SamplesProcessed() const { return samplesProcessed_.load(std::memory_order_relaxed); }
    int32_t width() const;
    int32_t height() const;

  protected:
    // With the view's lock held, on the GUI thread: the drawing state takes the new size.
    virtual void OnResize(int32_t width, int32_t height);
    // With the view's lock held, on the audio thread: takes the samples of the block (none
    // when Feed had no block) into the drawing state.
    virtual void TakeSamples(std::span<const int16_t> samples);
    // With the view's lock held, on the audio thread: draws the drawing state into `raster` in
    // the view's pen colour `pen`.
    virtual void DrawTrace(Raster& raster, uint32_t pen);
    virtual void OnSourceEnd();
    virtual void OnSourceBegin();

  private:
    void Draw();
    // The recorder's status over the signal, then the counter.
    void DrawOverlay(Raster& raster);
    // Makes the back buffer for the current size if there is none; false when there is
    // nothing to draw into.
    bool PrepareBackBuffer();

    mutable platform::CriticalSection lock_;
    // The recorder that fed the view first since the last end of stream; it draws the status.
    SampleBlock* source_ = nullptr;
    int32_t mode_ = 0;
    std::atomic<uint32_t> samplesProcessed_{0};
    bool gdiReady_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    QImage backBuffer_;
    const GlyphText& glyphs_;
    uint32_t pen_ = Raster::Rgb(0, 118, 0);
    RasterSurface surface_{glyphs_};
    std::atomic<bool> repaintRequested_{false};
    std::atomic<int64_t> minimumDrawIntervalNs_{0};
    // steady_clock time of the last picture drawn; none yet at the lowest value.
    int64_t lastDrawNs_ = std::numeric_limits<int64_t>::min();
};

}  // namespace warblex::display
