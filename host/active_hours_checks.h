#pragma once

#include "host/session.h"
#include "host/session_error.h"

namespace warblex::host {

// Gives every bird the active hours it keeps: its own, or, for a bird that records on peaks
// (not DirectRecording, not a Slave), the session's; with the bird's Location or the session's.
// A bird that records on command or follows a master may have none of its own (its spans or
// its master say when it records), and hours that follow the Sun need a Location. False with
// `error` at the first problem. Runs once the modes are final (CheckSession).
bool ResolveActiveHours(Session& session, SessionError& error);

}  // namespace warblex::host
