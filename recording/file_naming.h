#pragma once

#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace warblex {

// Where one recording is written and where it goes when kept.
struct RecordingPaths {
    std::string temp;
    std::string final;
};

// The bird name as it may appear in a file name: every character that would lead out of the
// folder or end the name early ("/", NUL) becomes "_", and a name that would still name a
// folder ("", ".", "..") gets a leading "_". Everything else stays as typed.
std::string SafeFileNamePart(const std::string& birdName);

// The time part shared by a recording and its slaves' recordings: the local date as
// "December_07_2026_" followed by the milliseconds since local midnight.
std::string BaseNameFromClock(const platform::LocalTime& now);

// The same name formed in a buffer of the caller's, for the audio thread, which allocates
// nothing.
struct BaseNameText {
    char text[64];
    std::string_view View() const { return text; }
};
BaseNameText BaseNameTextFromClock(const platform::LocalTime& now);

// "<folder>/<bird>_<base>.wav" in the temporary and the completed folder.
RecordingPaths MakeRecordingPaths(const std::string& birdName, const std::string& baseName,
                                  const std::string& tempFolder,
                                  const std::string& completedFolder);

}  // namespace warblex
