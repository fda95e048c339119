/*
 * Checks the link that passes sample blocks on to a visualization view, first alone and then
 * behind a running recorder. The link forwards a block only while it has a view and a mode from 1
 * to 3. Fake views write down what reaches them. In the last test the recorder finds the link
 * through the bird's panel, so the panel is set before the recorder starts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "recording/direct_recorder.h"
#include "recording/display_link.h"
#include "recording/sample_block.h"
#include "recording/visualization_view.h"
#include "tests/recording/recorder_fixture.h"

namespace warblex {
namespace {

class RecordingView : public VisualizationView {
  public:
    struct Call {
        SampleBlock* block;
        int32_t mode;
        bool end;
    };
    void Feed(SampleBlock* block, int32_t mode, bool end) override {
        calls.push_back({block, mode, end});
    }
    void ReleaseBackBuffer() override { ++releases; }
    std::vector<Call> calls;
    int releases = 0;
};

TEST(DisplayLinkTest, WithoutAViewNothingIsFed) {
    DisplayLink link;
    SampleBlock block;
    link.Feed(&block, false);  // must not crash: there is nothing to feed
    EXPECT_EQ(link.view(), nullptr);
    EXPECT_EQ(link.mode(), 0);
}

TEST(DisplayLinkTest, FeedsTheViewOnlyInModesOneToThree) {
    struct Case {
        int32_t mode;
        bool fed;
    };
    // 0 and 4 lie just outside the range at either end, and -1 shows that a negative mode feeds
    // nothing either.
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {-1, false}};
    for (const Case& c : cases) {
        DisplayLink link;
        RecordingView view;
        link.Show(&view, c.mode);
        SampleBlock block;
        link.Feed(&block, false);
        ASSERT_EQ(view.calls.size(), c.fed ? 1u : 0u) << c.mode;
        if (c.fed) {
            EXPECT_EQ(view.calls[0].block, &block);
            EXPECT_EQ(view.calls[0].mode, c.mode);
            EXPECT_FALSE(view.calls[0].end);
        }
    }
}

TEST(DisplayLinkTest, SwitchingEndsTheOldViewAndFreesItsBackBuffer) {
    DisplayLink link;
    RecordingView first;
    RecordingView second;
    link.Show(&first, 2);
    link.Show(&second, 3);
    // The first view was never fed, so this one call is the closing call made by the switch: no
    // block, end set.
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].block, nullptr);
    EXPECT_TRUE(first.calls[0].end);
    EXPECT_EQ(first.releases, 1);
    link.Feed(nullptr, true);
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(second.calls[0].mode, 3);
    // Clear detaches the view without a closing call, unlike a switch: the count stays at 1
    // through this and the next feed.
    link.Clear();
    link.Feed(nullptr, true);
    EXPECT_EQ(second.calls.size(), 1u);
}

}  // namespace
}  // namespace warblex

namespace warblex {
namespace {

class TestPanel : public BirdPanelLink {
  public:
    void ShowDisplay(int32_t, int32_t) override {}
    void ForwardToDisplay(int32_t, int32_t) override {}
    void SetBirdName(const std::string&) override {}
    DisplayLink* GetDisplayLink() override { return &link; }
    DisplayLink link;
};

// Remembers the samples of every block fed, so the test sees what the view was shown.
class CopyingView : public VisualizationView {
  public:
    void Feed(SampleBlock* block, int32_t, bool end) override {
        // A closing call can carry a null block, as it does when views are switched, so it is
        // counted before the block is read.
        if (end) {
            ++ends;
            return;
        }
        shown.assign(block->samples, block->samples + block->bytes / 2);
    }
    void ReleaseBackBuffer() override {}
    std::vector<int16_t> shown;
    int ends = 0;
};

TEST(DisplayFeedTest, ViewSeesTheConditionedBlockAndTheEndOfStream) {
    test::RecorderRig rig;
    rig.birds.push_back(std::make_unique<test::TestBird>(rig.folder, "V"));
    Bird& bird = rig.birds.back()->bird;
    bird.Settings().WriteHighPassFilterDirectly(1);
    bird.Settings().SetFloatValue(FloatValueId::PeakGain, 2.0f);
    TestPanel panel;
    CopyingView view;
    panel.link.Show(&view, 2);
    bird.SetPanel(&panel);
    DirectRecorder recorder;
    recorder.AttachBird(&bird);
    recorder.Start();
    std::vector<int16_t> block = {0, 100, 50};
    recorder.Process(WholeSamplesOf(block.data(), 6));
    // The values fit each sample minus the one before it, times the gain of 2: (100 - 0) * 2 = 200
    // and (50 - 100) * 2 = -100.
    EXPECT_EQ(view.shown, (std::vector<int16_t>{0, 200, -100}));
    EXPECT_EQ(block, (std::vector<int16_t>{0, 100, 50}));  // the raw block is left alone
    recorder.Stop();
    EXPECT_EQ(view.ends, 1);
    // The panel is declared after the rig and so is destroyed before the bird, which must not be
    // left holding a pointer to it.
    bird.SetPanel(nullptr);
}

}  // namespace
}  // namespace warblex
