#include "host/schedule.h"

#include <algorithm>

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
            next->at += action.every;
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
