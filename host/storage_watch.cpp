/*
 * Turns the birds' running failure counters into warnings in the log. Check compares each counter
 * with the value last reported, prints the difference and remembers the new value, so a quiet bird
 * costs two loads and prints nothing.
 */
#include "host/storage_watch.h"

#include <string>

#include "birds/bird.h"
#include "host/notification_log.h"

namespace warblex::host {

void StorageWatch::Watch(const std::string& name, const Bird& bird) {
    // Only the address is kept: the bird must outlive the calls to Check.
    birds_.push_back({name, &bird});
}

void StorageWatch::Check(bool final) {
    const double now = log_.SecondsSinceStart();
    for (Watched& watched : birds_) {
        // A bird skipped here keeps its old counts, so nothing is lost: with 3 failures reported
        // at 20 s and 5 reached at 24 s, the check at 30 s reports 2 more, 5 in all.
        if (!final && now - watched.lastReport < kReportIntervalSeconds)
            continue;
        const BirdStatistics& totals = watched.bird->Statistics();
        const uint32_t failures = totals.writeFailures.load(std::memory_order_relaxed);
        if (failures != watched.writeFailures) {
            log_.StatusLine(watched.name,
                            "WARNING: " + std::to_string(failures - watched.writeFailures) +
                                " write(s) to the recording failed (" + std::to_string(failures) +
                                " in all): is the disk full or the folder gone?");
            watched.writeFailures = failures;
            watched.lastReport = now;
        }
        const uint32_t left = totals.filesLeftInTemp.load(std::memory_order_relaxed);
        if (left != watched.filesLeftInTemp) {
            log_.StatusLine(watched.name,
                            "WARNING: " + std::to_string(left - watched.filesLeftInTemp) +
                                " kept recording(s) could not be moved to the completed folder "
                                "and stay in the temporary folder");
            watched.filesLeftInTemp = left;
            watched.lastReport = now;
        }
    }
}

}  // namespace warblex::host
