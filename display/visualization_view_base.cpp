/*
 * Turns fed sample blocks into an off-screen picture that the GUI thread copies to the screen.
 * Feed counts the samples, settles which block is the source, makes the image if there is none,
 * hands the samples to the derived view's TakeSamples and then redraws, unless the minimum
 * interval holds the drawing back. One lock guards the source, size, pen and image, while the
 * sample counter, the interval and the repaint flag are atomics. A resize or release drops the
 * image for a later Feed to make anew; after OnDestroy none is made again.
 */
#include "display/visualization_view_base.h"

#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "recording/sample_block.h"

namespace warblex::display {
namespace {

constexpr SurfaceColor kStatusTextColor{0, 255, 255};
constexpr SurfaceColor kCounterTextColor{0, 200, 200};

}  // namespace

VisualizationViewBase::VisualizationViewBase()
    : gdiReady_(true), glyphs_(GlyphText::StatusFont()) {}

VisualizationViewBase::~VisualizationViewBase() = default;

void VisualizationViewBase::Feed(SampleBlock* block, int32_t displayMode, bool endOfStream) {
    platform::CriticalSectionLock hold(lock_);
    mode_ = displayMode;
    // Counted before any early return, so blocks that are never drawn count too. The unit is the
    // 16-bit sample: 1000 bytes add 500. The 32-bit total wraps to 0 after 4294967295.
    if (block != nullptr && block->bytes > 0)
        samplesProcessed_.fetch_add(static_cast<uint32_t>(block->bytes) / 2,
                                    std::memory_order_relaxed);
    if (endOfStream) {
        OnSourceEnd();
        source_ = nullptr;
        return;
    }
    // The first block after an end of stream becomes the source and stays it until the next one.
    // Returning when there is neither source nor block is what lets DrawOverlay use source_
    // without a null test.
    if (source_ == nullptr) {
        if (block == nullptr)
            return;
        source_ = block;
        OnSourceBegin();
    }
    // A window gone, or one with no area: the block is not taken (as a block drawn into
    // nothing would not be).
    if (!PrepareBackBuffer())
        return;
    std::span<const int16_t> samples;
    if (block != nullptr && block->samples != nullptr && block->bytes > 0)
        samples = {block->samples, static_cast<size_t>(block->bytes) / 2};
    TakeSamples(samples);
    const int64_t interval = minimumDrawIntervalNs_.load(std::memory_order_relaxed);
    if (interval > 0) {
        const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        // The lowest value is tested first because subtracting it from now would overflow. With an
        // interval of 40 ms and a last draw at 100 ms, a block at 130 ms is skipped and one at 140
        // ms is drawn. The samples were taken above, so a skipped picture loses none of them.
        if (lastDrawNs_ != std::numeric_limits<int64_t>::min() && now - lastDrawNs_ < interval)
            return;
        lastDrawNs_ = now;
    }
    Draw();
}

void VisualizationViewBase::SetMinimumDrawInterval(std::chrono::nanoseconds interval) {
    minimumDrawIntervalNs_.store(interval.count() > 0 ? interval.count() : 0,
                                 std::memory_order_relaxed);
}

bool VisualizationViewBase::PrepareBackBuffer() {
    // A window gone, or one with no area: nothing to draw into.
    if (!gdiReady_ || width_ == 0 || height_ == 0)
        return false;
    if (backBuffer_.isNull())
        backBuffer_ = QImage(width_, height_, QImage::Format_RGB32);
    return !backBuffer_.isNull();
}

void VisualizationViewBase::Draw() {
    // The image is never shared (CopyBackBuffer copies), so taking its pixels copies nothing.
    Raster raster(backBuffer_);
    raster.Fill(Raster::Rgb(0, 0, 0));
    DrawTrace(raster, pen_);
    DrawOverlay(raster);
    repaintRequested_.store(true, std::memory_order_release);
}

void VisualizationViewBase::DrawOverlay(Raster& raster) {
    surface_.Begin(&raster);
    surface_.SetTextColor(kStatusTextColor);
    source_->DrawStatus(mode_, 0, 0, width_, height_, &surface_);
    // The text is at most 20 characters, ten digits and a space, 31 in all, so it fits and length
    // is the true length of the string.
    char counter[48];
    const int length = std::snprintf(counter, sizeof counter, " samples processed: %u ",
                                     samplesProcessed_.load(std::memory_order_relaxed));
    surface_.SetTextColor(kCounterTextColor);
    surface_.DrawText(std::string_view(counter, static_cast<size_t>(length)), 0,
                      height_ - kCounterHeight, width_, height_, kAlignRight | kAlignTop);
    surface_.Begin(nullptr);
}

void VisualizationViewBase::ReleaseBackBuffer() {
    platform::CriticalSectionLock hold(lock_);
    backBuffer_ = QImage();
}

void VisualizationViewBase::OnSizeMessage(int32_t width, int32_t height) {
    platform::CriticalSectionLock hold(lock_);
    if (gdiReady_) {
        width_ = std::clamp(width, 0, kMaxSide);
        height_ = std::clamp(height, 0, kMaxSide);
        backBuffer_ = QImage();
    }
    // Outside the test, so the derived view gets the clamped size or, after OnDestroy, the last
    // size kept.
    OnResize(width_, height_);
}

void VisualizationViewBase::Paint(QPainter& painter) {
    platform::CriticalSectionLock hold(lock_);
    if (!gdiReady_)
        return;
    if (!backBuffer_.isNull())
        painter.drawImage(0, 0, backBuffer_);
    else
        painter.fillRect(0, 0, width_, height_, Qt::black);
}

void VisualizationViewBase::OnDestroy() {
    platform::CriticalSectionLock hold(lock_);
    backBuffer_ = QImage();
    gdiReady_ = false;
}

bool VisualizationViewBase::TakeRepaintRequest() {
    // Exchanging clears the flag in the same step, so several draws between two polls give one
    // repaint.
    return repaintRequested_.exchange(false, std::memory_order_acq_rel);
}

void VisualizationViewBase::SetParameter(int32_t, int32_t) {}

void VisualizationViewBase::SetPenColor(QColor color) {
    platform::CriticalSectionLock hold(lock_);
    pen_ = Raster::Rgb(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                       static_cast<uint8_t>(color.blue()));
}

QImage VisualizationViewBase::CopyBackBuffer() const {
    platform::CriticalSectionLock hold(lock_);
    // A deep copy: sharing the image would make the next draw copy it on the audio thread.
    return backBuffer_.copy();
}

int32_t VisualizationViewBase::width() const {
    platform::CriticalSectionLock hold(lock_);
    return width_;
}

int32_t VisualizationViewBase::height() const {
    platform::CriticalSectionLock hold(lock_);
    return height_;
}

void VisualizationViewBase::OnResize(int32_t, int32_t) {}
void VisualizationViewBase::TakeSamples(std::span<const int16_t>) {}

void VisualizationViewBase::DrawTrace(Raster&, uint32_t) {}
void VisualizationViewBase::OnSourceEnd() {}
void VisualizationViewBase::OnSourceBegin() {}

}  // namespace warblex::display
