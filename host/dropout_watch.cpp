/*
 * Warns the birds of an input device about lost audio. Watch groups birds by device name, and
 * Check, called repeatedly, compares the device's shared loss counters with the total last told.
 */
#include "host/dropout_watch.h"

#include "birds/bird.h"
#include "engine/input_group.h"
#include "host/notification_log.h"

namespace warblex::host {

DropoutWatch::DropoutWatch(NotificationLog& log, Clock clock)
    : log_(log), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [this] { return log_.SecondsSinceStart(); };
}

void DropoutWatch::Watch(const std::string& device,
                         std::shared_ptr<const InputDeliveryCounts> counts,
                         std::vector<Member> members) {
    // The input streams of one device share its capture and see the same failed reads: the
    // device is told once, to all of its birds.
    for (Watched& watched : devices_) {
        // The counters of the first group stay in use; those passed with a later one are ignored.
        if (watched.device == device) {
            for (Member& member : members)
                watched.members.push_back(std::move(member));
            return;
        }
    }
    if (counts != nullptr)
        devices_.push_back({device, std::move(counts), std::move(members)});
}

void DropoutWatch::Check() {
    const double now = clock_();
    for (Watched& watched : devices_) {
        // Relaxed order is enough, as the counts are only compared and printed and no other data
        // depends on them.
        const uint64_t readsFailed = watched.counts->readsFailed.load(std::memory_order_relaxed);
        const uint64_t overruns = watched.counts->overruns.load(std::memory_order_relaxed);
        const uint64_t lost = readsFailed + overruns;
        // `told` stays unchanged during the wait, so nothing is missed: after 3 losses told at 20
        // s, 2 more at 22 s are told at 30 s as 5 so far.
        if (lost == watched.told ||
            (watched.everTold && now - watched.lastNotice < kNoticeIntervalSeconds))
            continue;
        const std::string text =
            "WARNING: " + watched.device + " is losing audio: " + std::to_string(readsFailed) +
            " failed read(s) and " + std::to_string(overruns) + " overrun(s) so far";
        for (const Member& member : watched.members) {
            member.bird->AddStatus(text, true);
            log_.HostNotice(member.name, "audio lost", text);
        }
        watched.told = lost;
        watched.everTold = true;
        watched.lastNotice = now;
    }
}

}  // namespace warblex::host
