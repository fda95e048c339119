#pragma once

#include <string>
#include <vector>

namespace warblex::pages {
class CwbBirdPanel;
}

namespace warblex::host {

class NotificationLog;

// Saves every bird's panel as a PNG file, so that a run without a screen can still be checked
// by eye: FOLDER/<bird name>.png (the name made safe for a file name, as the birds' folders
// are), replaced whole at every snapshot. A snapshot that cannot be written gives one warning
// line for the bird until one succeeds again. GUI thread only.
class PanelSnapshots {
  public:
    // `folder` empty: no snapshots.
    PanelSnapshots(std::string folder, double everySeconds, NotificationLog& log);

    void Add(const std::string& birdName, pages::CwbBirdPanel& panel);

    // Takes a snapshot of every panel when one is due: every `everySeconds` from `now` of the
    // first call.
    void Check(double now);
    // Takes a snapshot of every panel now.
    void SaveAll();

  private:
    struct Watched {
        std::string birdName;
        std::string path;
        pages::CwbBirdPanel* panel;
        bool failing = false;
    };

    std::string folder_;
    double everySeconds_;
    NotificationLog& log_;
    std::vector<Watched> panels_;
    double nextDue_ = -1;
};

}  // namespace warblex::host
