#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace warblex {
class Bird;
}

namespace warblex::host {

class NotificationLog;

// Tells the user, as a line of the bird's output, when its recordings stop reaching the disk:
// blocks that could not be written (a full disk, a folder that went away) and kept recordings
// that could not be moved to the completed folder. The recorders only count these on their
// audio threads; the run loop calls Check on the host's thread.
class StorageWatch {
  public:
    explicit StorageWatch(NotificationLog& log) : log_(log) {}

    void Watch(const std::string& name, const Bird& bird);
    // Reports what grew since the last report; a growing count is reported at most every
    // kReportIntervalSeconds per bird, unless `final` (the end of the run) is set.
    void Check(bool final = false);

    static constexpr double kReportIntervalSeconds = 10.0;

  private:
    struct Watched {
        std::string name;
        const Bird* bird;
        uint32_t writeFailures = 0;
        uint32_t filesLeftInTemp = 0;
        double lastReport = -kReportIntervalSeconds;
    };

    NotificationLog& log_;
    std::vector<Watched> birds_;
};

}  // namespace warblex::host
