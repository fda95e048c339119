/*
 * Shows the birds' panels in a near-square grid inside a scrolling window. AddPanel makes a panel
 * and has Arrange lay out the whole grid again and resize the window. Qt's parent links own the
 * widgets, so the panels live as long as the board.
 */
#include "host/panel_board.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "pages/bird_panel.h"

namespace warblex::host {
namespace {

constexpr int kSpacing = 4;

}  // namespace

PanelBoard::PanelBoard(const QString& title)
    : scrollArea_(new QScrollArea(this)), grid_(new QWidget), layout_(new QGridLayout(grid_)) {
    setWindowTitle(title);
    layout_->setSpacing(kSpacing);
    layout_->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    scrollArea_->setWidget(grid_);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrollArea_);
}

PanelBoard::~PanelBoard() = default;

pages::CwbBirdPanel& PanelBoard::AddPanel() {
    auto* panel = new pages::CwbBirdPanel(grid_);
    // With this minimum the scroll area shows scroll bars when space is short, rather than
    // squeezing the panels; given more space, they grow.
    panel->setMinimumSize(panel->sizeHint());
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    panels_.push_back(panel);
    Arrange();
    return *panel;
}

void PanelBoard::Arrange() {
    const int count = static_cast<int>(panels_.size());
    // The square root rounded up gives the columns: 5 panels make 3 columns, and the last one,
    // index 4, goes to row 1, column 1. Adding a widget that is already in the layout moves it to
    // its new cell.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count))));
    for (int i = 0; i < count; ++i)
        layout_->addWidget(panels_[static_cast<size_t>(i)], i / columns, i % columns);
    // The window fits the grid, within the screen.
    QSize wanted = layout_->sizeHint();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize());
    resize(wanted);
}

// Runs a local event loop until the window is exposed or limitMs has passed, so other events are
// handled during the wait. The exposure is looked at every 10 ms, and running out of time is not
// reported.
void PanelBoard::ShowAndWait(int limitMs) {
    show();
    QEventLoop waiting;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &waiting, [this, &waiting] {
        if (windowHandle() != nullptr && windowHandle()->isExposed())
            waiting.quit();
    });
    look.start(10);
    QTimer::singleShot(limitMs, &waiting, &QEventLoop::quit);
    waiting.exec();
}

void PanelBoard::closeEvent(QCloseEvent* event) {
    event->accept();
    if (onClose_) {
        // The handler is moved out and cleared before the call, so it runs at most once, even if
        // it closes the window again.
        auto handler = std::move(onClose_);
        onClose_ = nullptr;
        handler();
    }
}

}  // namespace warblex::host
