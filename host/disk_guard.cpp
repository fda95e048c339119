/*
 * Holds back a bird's new recordings while a folder it writes to is short of space, and adds up
 * how long. Watch registers the birds, then Check is called again and again and moves each between
 * held and free through Hold and Resume. Finish has to come before the totals are read, or a hold
 * still on is missing from SecondsHeldBack.
 */
#include "host/disk_guard.h"

#include <algorithm>
#include <map>
#include <optional>

#include "birds/bird.h"
#include "host/notification_log.h"
#include "platform/free_space.h"

namespace warblex::host {
namespace {

// Rounds down: 1572864 bytes, one and a half megabytes, gives 1.
std::string Megabytes(uint64_t bytes) {
    return std::to_string(bytes / (1024 * 1024));
}

}  // namespace

DiskGuard::DiskGuard(NotificationLog& log, uint64_t minFreeBytes, Clock clock)
    : log_(log), minFreeBytes_(minFreeBytes), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [this] { return log_.SecondsSinceStart(); };
}

void DiskGuard::Watch(const std::string& name, Bird& bird, std::vector<std::string> folders,
                      std::function<void()> finishDirect) {
    if (minFreeBytes_ == 0)
        return;
    std::vector<std::string> distinct;
    for (std::string& folder : folders) {
        if (!folder.empty() &&
            std::find(distinct.begin(), distinct.end(), folder) == distinct.end())
            distinct.push_back(std::move(folder));
    }
    if (!distinct.empty())
        birds_.push_back({name, &bird, std::move(distinct), std::move(finishDirect)});
}

void DiskGuard::Check() {
    const double now = clock_();
    if (birds_.empty() || (checked_ && now - lastCheck_ < kCheckIntervalSeconds))
        return;
    checked_ = true;
    lastCheck_ = now;
    // Each folder once per look, however many birds write there.
    std::map<std::string, std::optional<uint64_t>> freeBytes;
    // With a minimum of 1000000000 bytes this is 1050000000. A folder with 1020000000 free lies
    // between the two, so a held bird stays held and a free one stays free.
    const uint64_t resumeAt = minFreeBytes_ + minFreeBytes_ / 20;
    for (Watched& watched : birds_) {
        const std::string* lowFolder = nullptr;
        uint64_t lowest = UINT64_MAX;
        bool allRoomy = true;
        for (const std::string& folder : watched.folders) {
            auto found = freeBytes.find(folder);
            if (found == freeBytes.end())
                found = freeBytes.emplace(folder, platform::FreeBytes(folder)).first;
            // A folder that cannot be asked changes nothing: it neither holds nor frees the bird.
            if (!found->second) {
                allRoomy = false;
                continue;
            }
            const uint64_t bytes = *found->second;
            // Of several short folders, the one with the least room is named in the warning.
            if (bytes < minFreeBytes_ && bytes < lowest) {
                lowFolder = &folder;
                lowest = bytes;
            }
            if (bytes < resumeAt)
                allRoomy = false;
        }
        if (lowFolder != nullptr && !watched.held)
            Hold(watched, *lowFolder, lowest, now);
        else if (watched.held && allRoomy)
            Resume(watched, now);
    }
}

void DiskGuard::Hold(Watched& watched, const std::string& folder, uint64_t freeBytes, double now) {
    watched.held = true;
    watched.heldSince = now;
    watched.bird->HoldNewRecordings(kHoldReason, true);
    const std::string text = "WARNING: " + folder + " has " + Megabytes(freeBytes) +
                             " MB free, less than MinFreeMegabytes (" + Megabytes(minFreeBytes_) +
                             "): no new recording starts until there is room again";
    watched.bird->AddStatus(text, true);
    log_.HostNotice(watched.name, "disk low", text);
    if (watched.finishDirect)
        watched.finishDirect();
}

void DiskGuard::Resume(Watched& watched, double now) {
    watched.held = false;
    watched.heldSeconds += now - watched.heldSince;
    watched.bird->HoldNewRecordings(kHoldReason, false);
    const std::string text = "there is room on the disk again: recordings start again";
    watched.bird->AddStatus(text, true);
    log_.HostNotice(watched.name, "disk ok", text);
}

void DiskGuard::Finish() {
    const double now = clock_();
    for (Watched& watched : birds_) {
        if (watched.held) {
            watched.heldSeconds += now - watched.heldSince;
            // Restarting the span keeps seconds from counting twice: held at 30, a Finish at 50
            // adds 20, and another at 50 adds 0.
            watched.heldSince = now;
        }
    }
}

double DiskGuard::SecondsHeldBack(const Bird& bird) const {
    for (const Watched& watched : birds_) {
        if (watched.bird == &bird)
            return watched.heldSeconds;
    }
    return 0;
}

}  // namespace warblex::host
