#include "host/schedule.h"

#include <algorithm>
#include <cmath>

#include "birds/bird.h"
#include "birds/bird_settings.h"

namespace warblex::host {

void RunSchedule::AddTrigger(Bird& bird, double every) {
    if (every > 0)
        actions_.push_back({every, Kind::Trigger, &bird, every});
}

void RunSchedule::AddDirectRecordSpan(Bird& bird, double on, double off) {
    actions_.push_back({on, Kind::DirectOn, &bird, 0});
    actions_.push_back({off, Kind::DirectOff, &bird, 0});
}

void RunSchedule::RunDue(double now) {
    for (;;) {
        // The earliest due action first; at equal times the one added first.
        auto next = std::min_element(actions_.begin(), actions_.end(),
                                     [](const Action& a, const Action& b) { return a.at < b.at; });
        if (next == actions_.end() || next->at > now)
            return;
        Action action = *next;
        if (action.kind == Kind::Trigger) {
            // The next time after `now`: a run that fell behind (a slow start, a busy machine)
            // skips the stimuli it missed instead of playing them in a burst, and a period too
            // small to move the time on cannot keep this loop going.
            const double missed = std::floor((now - next->at) / action.every) + 1;
            next->at += missed * action.every;
            if (!(next->at > now))
                next->at = now + std::max(action.every, kLeastStepSeconds);
            if (!(next->at > now))
                next->at = std::nextafter(now, HUGE_VAL);
        } else {
            actions_.erase(next);
        }
        switch (action.kind) {
            case Kind::Trigger:
                action.bird->TriggerSound();
                break;
            case Kind::DirectOn:
                action.bird->SetLongValue(LongValueId::DirectRecord, 1);
                directOn_.push_back(action.bird);
                break;
            case Kind::DirectOff:
                action.bird->SetLongValue(LongValueId::DirectRecord, 0);
                directOn_.erase(std::remove(directOn_.begin(), directOn_.end(), action.bird),
                                directOn_.end());
                break;
        }
    }
}

double RunSchedule::NextDue() const {
    double next = -1;
    for (const Action& action : actions_) {
        if (next < 0 || action.at < next)
            next = action.at;
    }
    return next;
}

void RunSchedule::EndDirectRecording() {
    for (Bird* bird : directOn_)
        bird->SetLongValue(LongValueId::DirectRecord, 0);
    directOn_.clear();
}

}  // namespace warblex::host
