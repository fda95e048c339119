#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace warblex {
class Bird;
}

namespace warblex::host {

class NotificationLog;

// Tells the user, as a line of the bird's output, when a running bird's input stops delivering:
// no audio has reached its recorder for kSilentSeconds (a device that hangs, a capture that
// ended). Once per silence; a line follows when the audio comes back. The recorders only count
// the audio on their audio threads; the run loop calls Check on the host's thread.
class AudioWatch {
  public:
    explicit AudioWatch(NotificationLog& log) : log_(log) {}

    void Watch(const std::string& name, const Bird& bird);
    void Check();

    static constexpr double kSilentSeconds = 10.0;

  private:
    struct Watched {
        std::string name;
        const Bird* bird;
        uint64_t bytes = 0;
        double since = 0;  // when `bytes` last changed
        bool warned = false;
    };

    NotificationLog& log_;
    std::vector<Watched> birds_;
};

}  // namespace warblex::host
