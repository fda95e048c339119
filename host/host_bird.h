#pragma once

#include <optional>
#include <string>

#include "birds/bird.h"
#include "host/device_resolver.h"
#include "host/host_bird_control.h"
#include "host/session.h"

namespace warblex::host {

class NotificationLog;

// Everything a bird of the session needs before it is built: its settings as read, its
// devices as found, and the two folders it writes to.
struct BirdPlan {
    const SessionBird* spec = nullptr;
    ResolvedDevice input;
    std::optional<ResolvedDevice> output;
    std::string tempPath;
    std::string completedPath;
    bool writesFiles = false;  // not monitor-only: its folders must exist
};

// One bird of a run with the control it reports to and its panel. The bird is set up from its
// plan the way a host sets up a bird control: by its setting IDs and its two selections.
//
// Host's thread only.
class HostBird {
  public:
    // `panel` (null for none) outlives the bird.
    HostBird(const BirdPlan& plan, NotificationLog& log, pages::CwbBirdPanel* panel);
    ~HostBird();
    HostBird(const HostBird&) = delete;
    HostBird& operator=(const HostBird&) = delete;

    Bird& Get() { return bird_; }
    pages::CwbBirdPanel* Panel() const { return panel_; }
    const Bird& Get() const { return bird_; }
    const std::string& Name() const { return name_; }
    // True when the engine could not start the bird's input.
    bool InputFailed() const { return control_.InputFailed(); }

    // Makes this bird follow `master` (stores the master's identity).
    void Follow(const HostBird& master);

  private:
    std::string name_;
    pages::CwbBirdPanel* panel_;
    HostBirdControl control_;  // outlives the bird, which points at it
    Bird bird_;
};

}  // namespace warblex::host
