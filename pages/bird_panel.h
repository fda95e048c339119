#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <string>

#include "birds/control_links.h"
#include "display/scrolling_waveform_view.h"
#include "display/waveform_plot_view.h"
#include "pages/dialog_template.h"
#include "pages/indicator_light.h"
#include "pages/status_panel.h"
#include "pages/template_static.h"
#include "pages/visualization_window.h"
#include "recording/display_link.h"

namespace warblex::pages {

// The panel template (dialog resource 202): 188 by 104 dialog units, its controls in template
// order.
const DialogTemplate& BirdPanelTemplate();

// Ids of the panel's controls and child windows.
inline constexpr int32_t kRecordingLightId = 1000;
inline constexpr int32_t kClipLightId = 1001;
inline constexpr int32_t kNameLabelId = 201;
inline constexpr int32_t kDisplayAreaId = 202;
inline constexpr int32_t kHeaderFrameId = 203;
inline constexpr int32_t kScrollingViewId = 1971;
inline constexpr int32_t kStatusPanelId = 1972;
inline constexpr int32_t kPlotViewId = 1974;

// How long the clipping light stays lit after a clip.
inline constexpr int kClipFlashMs = 1000;

// A bird's panel: a header line with the green recording light, the red clipping light and the
// bird's name, and below it one display area that shows one of four children: the empty
// framed rectangle (the placeholder), the scrolling waveform, the waveform plot, or the status
// lines. The panel owns the bird's DisplayLink, through which the bird's recorder feeds the view
// that is shown.
//
// Threads: the recorder feeds the link on its audio thread; ShowDisplay switches under the
// link's lock. Everything else is GUI thread only, including construction and destruction (the
// engine no longer feeds the link by then).
class CwbBirdPanel : public QWidget, public BirdPanelLink {
  public:
    explicit CwbBirdPanel(QWidget* parent = nullptr);
    ~CwbBirdPanel() override;
    CwbBirdPanel(const CwbBirdPanel&) = delete;
    CwbBirdPanel& operator=(const CwbBirdPanel&) = delete;

    // BirdPanelLink
    // Mode 1 to 3 with kind 1 or 2 shows that view and feeds it in that mode; mode 4 shows the
    // status lines; anything else shows the placeholder. The old view's stream ends first.
    void ShowDisplay(int32_t mode, int32_t kind) override;
    // Hands the pair to the view that is fed, if any (SetParameter).
    void ForwardToDisplay(int32_t settingId, int32_t value) override;
    void SetBirdName(const std::string& name) override;
    DisplayLink* GetDisplayLink() override { return &link_; }

    // The recording light lit (on) or dimmed.
    void SetRecordingLight(bool on);
    // The clipping light lit for kClipFlashMs.
    void FlashClipLight();

    CwbStatusPanel& StatusPanel() { return statusPanel_; }
    const CwbIndicatorLight& RecordingLight() const { return recordingLight_; }
    const CwbIndicatorLight& ClipLight() const { return clipLight_; }
    QString BirdName() const { return nameLabel_.Text(); }
    // The id of the child shown in the display area (kDisplayAreaId for the placeholder).
    int32_t ShownId() const;
    // The view being fed, or null.
    const display::VisualizationViewBase* ActiveView() const { return activeView_; }
    const display::ScrollingWaveformView& ScrollingView() const { return scrollingView_; }
    const display::WaveformPlotView& PlotView() const { return plotView_; }
    // The rectangle the shown child takes at the next ShowDisplay (panel coordinates).
    QRect DisplayRect() const { return displayRect_; }
    // The rectangle a control of the template has now (panel coordinates); empty for an id that
    // is none of the template's.
    QRect ControlRect(int32_t id) const;
    // True when the control or child window `id` is not hidden.
    bool IsChildVisible(int32_t id) const;
    // The rectangle of the child currently shown.
    QRect ShownRect() const { return shown_->geometry(); }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Layout();
    void Place(QWidget& child, const QRect& area);

    QFont font_;
    DialogBaseUnits baseUnits_;
    // Members in the panel's order; the views before their windows, which tell them when they
    // are gone.
    TemplateStatic placeholder_;
    CwbIndicatorLight recordingLight_;
    CwbIndicatorLight clipLight_;
    TemplateStatic nameLabel_;
    TemplateStatic headerFrame_;
    display::ScrollingWaveformView scrollingView_;
    display::WaveformPlotView plotView_;
    VisualizationWindow scrollingWindow_;
    VisualizationWindow plotWindow_;
    CwbStatusPanel statusPanel_;
    DisplayLink link_;  // destroyed first: nothing reaches the views through it afterwards
    QWidget* shown_ = nullptr;
    display::VisualizationViewBase* activeView_ = nullptr;
    QRect displayRect_;
};

}  // namespace warblex::pages
