#pragma once

#include <string>
#include <string_view>

#include "host/session.h"
#include "host/session_error.h"

namespace warblex::host {

// Reads a session file: TOML whose [[bird]] tables carry the bird settings by name. Checks the
// syntax, that every key is known and every value has its type and range; relative paths are
// made absolute against the file's folder. False with `error` filled at the first problem.
// Nothing is created or changed outside `session`.
bool ParseSessionFile(const std::string& path, Session& session, SessionError& error);

// The same for a text already read; `path` names it in errors and gives the base folder.
bool ParseSessionText(std::string_view text, const std::string& path, Session& session,
                      SessionError& error);

}  // namespace warblex::host
