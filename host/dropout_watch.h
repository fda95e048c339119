#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace warblex {
class Bird;
struct InputDeliveryCounts;
}  // namespace warblex

namespace warblex::host {

class NotificationLog;

// Tells the birds of an input device when the device starts losing audio: reads that failed
// and overruns that its module reported (the input group counts them on the capture thread).
// The first loss is told at once, later ones at most every kNoticeIntervalSeconds per device,
// each time as a "WARNING:" status line of every bird of the device and a host notice.
// Blocks dropped at the gate are no loss of a running bird's audio and are not told here.
//
// Host's thread only.
class DropoutWatch {
  public:
    using Clock = std::function<double()>;  // seconds, rising
    static constexpr double kNoticeIntervalSeconds = 10.0;

    struct Member {
        std::string name;
        Bird* bird;
    };

    // The clock defaults to the log's.
    explicit DropoutWatch(NotificationLog& log, Clock clock = {});

    // Another group of a device already watched only adds its members.
    void Watch(const std::string& device, std::shared_ptr<const InputDeliveryCounts> counts,
               std::vector<Member> members);
    void Check();

  private:
    struct Watched {
        std::string device;
        std::shared_ptr<const InputDeliveryCounts> counts;
        std::vector<Member> members;
        uint64_t told = 0;  // reads failed and overruns when the birds were last told
        bool everTold = false;
        double lastNotice = 0;
    };

    NotificationLog& log_;
    Clock clock_;
    std::vector<Watched> devices_;
};

}  // namespace warblex::host
