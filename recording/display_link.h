#pragma once

#include <cstdint>

#include "platform/critical_section.h"

namespace warblex {

class SampleBlock;
class VisualizationView;

// Routes a bird's blocks from its recorder to the view its panel currently shows. Owned by the
// bird's panel; the recorder feeds it on the audio thread while the panel switches views on the
// host's thread, so both go through `lock`. Lock order: recorder lock, then this lock, then
// the view's lock.
class DisplayLink {
  public:
    DisplayLink() = default;
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Hands the block to the view when there is one and the mode is 1, 2 or 3.
    void Feed(SampleBlock* block, bool endOfStream);
    // Forgets the view.
    void Clear();
    // Switches to `view` in `mode`: the old view gets an end of stream and frees its back
    // buffer first.
    void Show(VisualizationView* view, int32_t mode);

    VisualizationView* view() const;
    int32_t mode() const;

    // The link's lock, for a switch of several steps that no block may come between (the
    // panel's ShowDisplay). It is recursive: the link's own calls may be made while holding it.
    platform::CriticalSection& Lock() const { return lock_; }

  private:
    mutable platform::CriticalSection lock_;
    VisualizationView* view_ = nullptr;
    int32_t mode_ = 0;
};

}  // namespace warblex
