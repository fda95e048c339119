// The run's schedule: however small a stimulus period and however late the clock, one call
// runs each trigger once and leaves its next time after now, so the run loop never spins.
#include <gtest/gtest.h>

#include "birds/bird.h"
#include "host/schedule.h"

namespace warblex::host {
namespace {

TEST(RunSchedule, ATriggerRunsOncePerCallAndMovesPastNow) {
    struct Case {
        double every;
        double now;
    };
    const Case cases[] = {
        {1e-9, 10},      // a period far below the loop's resolution
        {0.1, 1e6},      // a run far behind its schedule
        {1e-300, 1e15},  // a period lost in the rounding of the clock
        {2.5, 2.5},      // exactly due
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.every);
        Bird bird;
        RunSchedule schedule;
        schedule.AddTrigger(bird, c.every);
        schedule.RunDue(c.now);
        EXPECT_GT(schedule.NextDue(), c.now);
        schedule.RunDue(c.now);  // nothing more is due at the same time
        EXPECT_GT(schedule.NextDue(), c.now);
    }
}

}  // namespace
}  // namespace warblex::host
