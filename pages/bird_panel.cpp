/*
 * Lays out header controls above one display area and swaps the child shown there. The constructor
 * converts the template's dialog units to pixels, and Layout then stretches the controls with the
 * panel. Layout also records the display rectangle, which ShowDisplay gives to the next child
 * shown. ShowDisplay keeps three things in step under the link's lock: the visible child, the view
 * being fed and the link's target. The other methods read this state without the lock, as they run
 * on the thread that switches.
 */
#include "pages/bird_panel.h"

#include <QPainter>
#include <algorithm>
#include <array>

#include "pages/light_strip.h"
#include "platform/critical_section.h"

namespace warblex::pages {
namespace {

// Order matters: each item is placed beneath the one before, so the name label lies above the
// header frame that surrounds it.
constexpr std::array<TemplateItem, 5> kPanelItems = {{
    {kRecordingLightId, TemplateItemKind::BlackFrame, 3, 6, 10, 10},
    {kDisplayAreaId, TemplateItemKind::BlackRectClientEdge, 0, 19, 187, 82},
    {kNameLabelId, TemplateItemKind::TextCentredVertically, 25, 6, 154, 10},
    {kHeaderFrameId, TemplateItemKind::GroupBoxWithoutText, 0, 0, 187, 18},
    {kClipLightId, TemplateItemKind::BlackFrame, 13, 6, 10, 10},
}};
constexpr DialogTemplate kPanelTemplate{188, 104, kPanelItems};

// The name's right edge stays this far left of the panel's.
constexpr int kNameRightMargin = 10;
// Hidden children start at this rectangle until they are first shown.
const QRect kInitialChildRect(0, 0, 10, 10);

}  // namespace

const DialogTemplate& BirdPanelTemplate() {
    return kPanelTemplate;
}

CwbBirdPanel::CwbBirdPanel(QWidget* parent)
    : QWidget(parent),
      font_(DialogFont()),
      baseUnits_(BaseUnitsOf(font_)),
      placeholder_(TemplateItemKind::BlackRectClientEdge, font_, this),
      recordingLight_(this),
      clipLight_(this),
      nameLabel_(TemplateItemKind::TextCentredVertically, font_, this),
      headerFrame_(TemplateItemKind::GroupBoxWithoutText, font_, this),
      scrollingWindow_(scrollingView_, this),
      plotWindow_(plotView_, this),
      statusPanel_(this) {
    setFont(font_);
    // The template's controls at their places; the first in template order lies on top.
    for (const TemplateItem& item : kPanelTemplate.items) {
        QWidget* control = nullptr;
        switch (item.id) {
            case kRecordingLightId:
                control = &recordingLight_;
                break;
            case kClipLightId:
                control = &clipLight_;
                break;
            case kNameLabelId:
                control = &nameLabel_;
                break;
            case kDisplayAreaId:
                control = &placeholder_;
                break;
            case kHeaderFrameId:
                control = &headerFrame_;
                break;
            default:
                continue;
        }
        // With base units of 6 by 13, the name label at 25, 6 sized 154 by 10 lands at 38, 10
        // sized 231 by 16.
        control->setGeometry(DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, baseUnits_));
        control->lower();
    }
    resize(sizeHint());

    // Initialisation: both lights dimmed, the placeholder shown, the other children hidden.
    recordingLight_.SetCell(kGreenRow, kDimmedColumn, 0);
    clipLight_.SetCell(kRedRow, kDimmedColumn, 0);
    // From here on shown_ is never null; ShowDisplay and ShownRect use it without a test.
    shown_ = &placeholder_;
    activeView_ = nullptr;
    for (QWidget* child :
         {static_cast<QWidget*>(&scrollingWindow_), static_cast<QWidget*>(&plotWindow_),
          static_cast<QWidget*>(&statusPanel_)}) {
        child->hide();
        child->setGeometry(kInitialChildRect);
    }
    // Qt holds back the resize event of a widget that is not yet visible, so the first layout is
    // done here and sets displayRect_.
    Layout();
}

CwbBirdPanel::~CwbBirdPanel() {
    // Nothing is fed any more; the views' windows go before the views.
    platform::CriticalSectionLock hold(link_.Lock());
    link_.Clear();
}

QSize CwbBirdPanel::sizeHint() const {
    return DialogUnitsToPixels(0, 0, kPanelTemplate.cx, kPanelTemplate.cy, baseUnits_).size();
}

void CwbBirdPanel::ShowDisplay(int32_t mode, int32_t kind) {
    // Held over the whole switch, so that a recorder taking the same lock meets the old view or
    // the new one, not a mixture.
    platform::CriticalSectionLock hold(link_.Lock());
    shown_->hide();
    link_.Clear();
    if (activeView_ != nullptr) {
        // The link no longer points at the old view, so this empty last call ends its stream
        // before the back buffer is released.
        activeView_->Feed(nullptr, 0, true);
        activeView_->ReleaseBackBuffer();
        activeView_ = nullptr;
    }
    int32_t linkMode = 0;
    shown_ = &placeholder_;
    // Mode 2 with kind 1 picks the scrolling view and feeds it in mode 2; mode 2 with kind 3
    // leaves the placeholder and link mode 0. Mode 4 ignores kind and feeds no view.
    if (mode >= 1 && mode <= 3 && (kind == 1 || kind == 2)) {
        VisualizationWindow& window = kind == 1 ? scrollingWindow_ : plotWindow_;
        shown_ = &window;
        activeView_ = &window.View();
        linkMode = mode;
    } else if (mode == 4) {
        shown_ = &statusPanel_;
        linkMode = 4;
    }
    link_.Show(activeView_, linkMode);
    Place(*shown_, displayRect_);
    shown_->raise();
    shown_->show();
}

void CwbBirdPanel::ForwardToDisplay(int32_t settingId, int32_t value) {
    // A setting that arrives while no view is fed is dropped, not kept for the next one.
    if (activeView_ != nullptr)
        activeView_->SetParameter(settingId, value);
}

void CwbBirdPanel::SetBirdName(const std::string& name) {
    nameLabel_.SetText(QString::fromStdString(name));
}

void CwbBirdPanel::SetRecordingLight(bool on) {
    recordingLight_.SetCell(recordingLight_.RowOffset(), on ? kLitColumn : kDimmedColumn,
                            recordingLight_.ExtraOffset());
}

void CwbBirdPanel::FlashClipLight() {
    clipLight_.Flash(kClipFlashMs);
}

int32_t CwbBirdPanel::ShownId() const {
    if (shown_ == &scrollingWindow_)
        return kScrollingViewId;
    if (shown_ == &plotWindow_)
        return kPlotViewId;
    if (shown_ == &statusPanel_)
        return kStatusPanelId;
    return kDisplayAreaId;
}

bool CwbBirdPanel::IsChildVisible(int32_t id) const {
    switch (id) {
        case kScrollingViewId:
            return !scrollingWindow_.isHidden();
        case kPlotViewId:
            return !plotWindow_.isHidden();
        case kStatusPanelId:
            return !statusPanel_.isHidden();
        case kDisplayAreaId:
            return !placeholder_.isHidden();
        default:
            return false;
    }
}

QRect CwbBirdPanel::ControlRect(int32_t id) const {
    switch (id) {
        case kRecordingLightId:
            return recordingLight_.geometry();
        case kClipLightId:
            return clipLight_.geometry();
        case kNameLabelId:
            return nameLabel_.geometry();
        case kDisplayAreaId:
            return placeholder_.geometry();
        case kHeaderFrameId:
            return headerFrame_.geometry();
        default:
            return QRect();
    }
}

void CwbBirdPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(kDialogFace));
}

void CwbBirdPanel::resizeEvent(QResizeEvent*) {
    Layout();
}

void CwbBirdPanel::Layout() {
    // Right edges and bottoms follow the panel; lefts, tops and the name's height stay. A panel
    // too small for a control leaves it empty.
    const int width = this->width();
    const int height = this->height();
    QRect name = nameLabel_.geometry();
    // A panel 400 wide with the name at 38 gives 352; one 40 wide would give -8 and is held at 0.
    name.setWidth(std::max(0, width - kNameRightMargin - name.left()));
    nameLabel_.setGeometry(name);
    QRect frame = headerFrame_.geometry();
    frame.setWidth(std::max(0, width - frame.left()));
    headerFrame_.setGeometry(frame);
    QRect area = placeholder_.geometry();
    area.setWidth(std::max(0, width - area.left()));
    area.setHeight(std::max(0, height - area.top()));
    placeholder_.setGeometry(area);
    // Of the display children only the placeholder is resized here; another child takes the new
    // rectangle at the next ShowDisplay.
    displayRect_ = area;
}

void CwbBirdPanel::Place(QWidget& child, const QRect& area) {
    // The address test proves the type, which makes the downcast valid; these windows have a Place
    // of their own.
    if (&child == &scrollingWindow_ || &child == &plotWindow_) {
        static_cast<VisualizationWindow&>(child).Place(area);
        return;
    }
    child.setGeometry(area);
    child.repaint();
}

}  // namespace warblex::pages
