#pragma once

#include <ostream>
#include <vector>

#include "host/host_bird.h"
#include "host/session.h"
#include "host/wall_clock.h"

namespace warblex::host {

// Days of active hours `warblex run --dry-run` shows, today first.
inline constexpr int kDryRunDays = 7;

// What `warblex run --dry-run` prints once the session has passed every check: each bird, what
// it does, its input and folders, and its active hours: the windows of the coming days in local
// time, the days that leave a window out, and where the bird stands now.
void PrintDryRun(const Session& session, const std::vector<BirdPlan>& plans, const WallClock& clock,
                 std::ostream& out);

}  // namespace warblex::host
