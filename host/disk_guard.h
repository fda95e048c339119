#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace warblex {
class Bird;
}

namespace warblex::host {

class NotificationLog;

// Keeps a bird from starting recordings while a folder it writes is short of space, so that
// the disk never fills under a recording.
//
// The free space of every folder (statvfs) is looked at on the host's thread, at most once a
// second. When one of a bird's folders has less than the minimum, the bird's new recordings
// are held (Bird::HoldNewRecordings): a peak recording already open goes on to its end and is
// kept or discarded by its own rule, an open direct recording is finished (and kept) by the
// `finishDirect` callback, since it would otherwise go on filling the disk. The bird is told
// with a "WARNING:" status line and a host notice. Recording resumes once every folder of the
// bird has the minimum again and 5 % more (so that one file freed does not make it flap).
//
// Host's thread only.
class DiskGuard {
  public:
    using Clock = std::function<double()>;  // seconds, rising
    static constexpr double kCheckIntervalSeconds = 1.0;
    // The bit this guard holds birds with (Bird::HoldNewRecordings).
    static constexpr uint32_t kHoldReason = 1u << 1;

    // `minFreeBytes` 0: the guard watches nothing. The clock defaults to the log's.
    DiskGuard(NotificationLog& log, uint64_t minFreeBytes, Clock clock = {});

    // Watches `folders` (empty ones are left out) for `bird`; `finishDirect` ends the bird's
    // open direct recording, if any (may be empty).
    void Watch(const std::string& name, Bird& bird, std::vector<std::string> folders,
               std::function<void()> finishDirect = {});
    // Looks at the folders unless that was done less than kCheckIntervalSeconds ago.
    void Check();
    // Ends the run's accounting: a hold still on counts up to now.
    void Finish();

    // How long the bird's new recordings were held, in seconds; 0 for a bird not watched.
    double SecondsHeldBack(const Bird& bird) const;
    uint64_t minFreeBytes() const { return minFreeBytes_; }

  private:
    struct Watched {
        std::string name;
        Bird* bird;
        std::vector<std::string> folders;
        std::function<void()> finishDirect;
        bool held = false;
        double heldSince = 0;
        double heldSeconds = 0;
    };
    void Hold(Watched& watched, const std::string& folder, uint64_t freeBytes, double now);
    void Resume(Watched& watched, double now);

    NotificationLog& log_;
    const uint64_t minFreeBytes_;
    Clock clock_;
    std::vector<Watched> birds_;
    bool checked_ = false;
    double lastCheck_ = 0;
};

}  // namespace warblex::host
