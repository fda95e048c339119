#pragma once

#include <string>

#include "host/session.h"
#include "host/session_error.h"

namespace warblex::host {

// The checks that look at the session as a whole once every key has been read: names are
// unique and short enough for the recordings' file names, every master names another bird of
// the session (a bird with a master is made a slave) and no birds follow each other in a ring,
// no two birds would write files of the same name into one folder, direct recording spans
// belong to direct-recording birds, a stimulus schedule has an output and a sound file, every
// bird has an input, active hours are where they apply (ResolveActiveHours). False with `error` at
// the first problem. Looks at nothing outside `session`.
bool CheckSession(Session& session, SessionError& error);

// The checks against the file system, made before anything is created: the task store is a
// regular file, every folder a bird writes to is one or can be made, and a bird's sound file,
// when it is there, is a regular file no longer than kMaxStimulusSeconds. Changes nothing.
bool CheckSessionFiles(const Session& session, SessionError& error);

// The folders a bird writes to: its TempPath and CompletedPath, else the bird's folder under
// the session's TempFolder and CompletedFolder, named after the bird the way recording file
// names are ("/" becomes "_", and "", "." and ".." get a leading "_"), so that no name leads out
// of the session's folders.
std::string BirdTempPath(const Session& session, const SessionBird& bird);
std::string BirdCompletedPath(const Session& session, const SessionBird& bird);

// The longest bird name, in bytes, whose recordings still have file names the file system
// takes: "<name>_September_30_2026_86399999.wav", and the hidden ".<file name>.moving" of a
// move between file systems, in 255 bytes.
inline constexpr size_t kMaxBirdNameBytes = 255 - 8 - 31;

}  // namespace warblex::host
