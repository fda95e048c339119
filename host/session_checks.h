#pragma once

#include "host/session.h"
#include "host/session_error.h"

namespace warblex::host {

// The checks that look at the session as a whole once every key has been read: names are
// unique, every master names another bird of the session (a bird with a master is made a
// slave), direct recording spans belong to direct-recording birds, a stimulus schedule has an
// output and a sound file, every bird has an input. False with `error` at the first problem.
bool CheckSession(Session& session, SessionError& error);

}  // namespace warblex::host
