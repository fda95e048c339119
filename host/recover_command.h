#pragma once

#include <ostream>
#include <string>

namespace warblex::host {

// `warblex recover DIR`: finishes the recordings that a killed run left unfinished in DIR and
// its subfolders (the temporary folders of a session), hidden files included, reporting every
// WAV file it looked at and a total; each file it repairs, and each finished recording that the
// recordings.jsonl of its folder does not name (a run killed between a move and its line), gets
// its line there (end "interrupted"); removes the hidden partial copies (".NAME.wav.moving")
// that an interrupted move leaves. Links are not followed: nothing outside DIR is changed. Exit 0
// when every file is usable now, 1 when some file could not be repaired, 2 when DIR cannot be read.
int RecoverRecordings(const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace warblex::host
