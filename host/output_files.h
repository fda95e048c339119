#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace warblex::host {

// The files a run writes on request (--events, --summary).

// Why `path` cannot be an output of a run that reads `inputs` (the session file, the task
// store, the birds' sound files), or an empty text when it can: it must not be one of the
// inputs (by name or through a link), nor a folder, and its folder must exist. Looks only.
std::string OutputPathProblem(const std::string& path, const std::vector<std::string>& inputs);

// True when the two paths name one file: the same path once links are resolved, or two names
// of one file.
bool SameFile(const std::string& a, const std::string& b);

// Writes `text` as the whole of the file at `path`. A regular file (or one not there yet) is
// written under a hidden name beside it and renamed over it once complete, so that it is never
// seen half written and an earlier one survives a failed write; anything else (a device, a
// pipe) is written directly. False with `problem` when any of it failed.
bool WriteWholeFile(const std::string& path, const std::string& text, std::string& problem);

// WriteWholeFile for --summary: a failure is told on `err` ("warblex: the summary was not
// written: ..."); false then.
bool WriteSummaryFile(const std::string& path, const std::string& text, std::ostream& err);

}  // namespace warblex::host
