/*
 * Settles, bird by bird, which active hours and which location apply, and stops at the first bird
 * whose settings cannot work; the birds before it have been filled in by then.
 */
#include "host/active_hours_checks.h"

#include "birds/bird_settings.h"

namespace warblex::host {

bool ResolveActiveHours(Session& session, SessionError& error) {
    auto fail = [&error](int line, const std::string& message) {
        error.line = line;
        error.key = "ActiveHours";
        error.message = message;
        return false;
    };
    for (SessionBird& bird : session.birds) {
        const bool recordsOnPeaks =
            (bird.mode & (BirdMode::DirectRecording | BirdMode::Slave)) == 0;
        if (bird.activeHours && !recordsOnPeaks) {
            return fail(bird.activeHours->line,
                        (bird.mode & BirdMode::Slave) != 0
                            ? "a slave records when its master does; give the master the "
                              "ActiveHours"
                            : "a DirectRecording bird records when its DirectRecord spans say; "
                              "it takes no ActiveHours");
        }
        if (!bird.activeHours && recordsOnPeaks)
            bird.activeHours = session.activeHours;
        if (!bird.activeHours)
            continue;
        // Set for inherited hours as well as the bird's own, and before the check below, which
        // needs the place that finally applies.
        bird.activeHours->location = bird.location ? bird.location : session.location;
        if (bird.activeHours->UsesTheSun() && !bird.activeHours->location) {
            // Hours taken from the session carry the session's line, so the error points there
            // while the message names the bird.
            return fail(bird.activeHours->line,
                        "the hours of bird \"" + bird.name +
                            "\" follow sunrise or sunset; they need a Location = { latitude = "
                            "..., longitude = ... } in the session or the bird");
        }
    }
    return true;
}

}  // namespace warblex::host
