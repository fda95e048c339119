#pragma once

#include <vector>

namespace warblex {
class Bird;
}

namespace warblex::host {

// The timed actions of a run, in seconds from its start: a stimulus every so many seconds
// (TriggerSound) and direct recording switched on and off.
//
// Host's thread only.
class RunSchedule {
  public:
    // Plays the bird's sound at every, 2 * every, ...
    void AddTrigger(Bird& bird, double every);
    // Direct recording on at `on`, off at `off`.
    void AddDirectRecordSpan(Bird& bird, double on, double off);

    // Runs every action due at `now`, in time order; a trigger runs at most once per call,
    // and its next time is always after `now`.
    void RunDue(double now);
    // The time of the next action; a negative number when there is none.
    double NextDue() const;

    // Switches direct recording off for every bird whose span is still open, so that the
    // engine's stop finds the recording finished (kept) rather than open (deleted).
    void EndDirectRecording();

  private:
    // The least a trigger's time moves on when its period is lost in the rounding of a long
    // run's clock.
    static constexpr double kLeastStepSeconds = 0.001;

    enum class Kind { Trigger, DirectOn, DirectOff };
    struct Action {
        double at;
        Kind kind;
        Bird* bird;
        double every;  // Trigger only
    };

    std::vector<Action> actions_;
    std::vector<Bird*> directOn_;  // birds inside one of their spans
};

}  // namespace warblex::host
