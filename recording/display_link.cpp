/*
 * Passes blocks to the view on show and swaps views, with view_ and mode_ guarded by one recursive
 * lock.
 */
#include "recording/display_link.h"

#include "recording/visualization_view.h"

namespace warblex {

void DisplayLink::Feed(SampleBlock* block, bool endOfStream) {
    platform::CriticalSectionLock hold(lock_);
    if (view_ != nullptr && mode_ >= 1 && mode_ <= 3)
        view_->Feed(block, mode_, endOfStream);
}

void DisplayLink::Clear() {
    platform::CriticalSectionLock hold(lock_);
    view_ = nullptr;
}

void DisplayLink::Show(VisualizationView* view, int32_t mode) {
    platform::CriticalSectionLock hold(lock_);
    VisualizationView* old = view_;
    Clear();
    if (old != nullptr) {
        // mode_ still holds the old view's mode here. The lock is held throughout, so no block can
        // reach the old view through this link once its back buffer is released.
        old->Feed(nullptr, mode_, true);
        old->ReleaseBackBuffer();
    }
    view_ = view;
    mode_ = mode;
}

VisualizationView* DisplayLink::view() const {
    platform::CriticalSectionLock hold(lock_);
    return view_;
}

int32_t DisplayLink::mode() const {
    platform::CriticalSectionLock hold(lock_);
    return mode_;
}

}  // namespace warblex
