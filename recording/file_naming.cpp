/*
 * Builds recording file names from a cleaned bird name and a clock-derived base, and pairs the
 * same name with the temporary and the completed folder.
 */
#include "recording/file_naming.h"

#include <cstdio>

namespace warblex {

std::string SafeFileNamePart(const std::string& birdName) {
    std::string safe = birdName;
    for (char& c : safe) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    if (safe.empty() || safe == "." || safe == "..")
        safe = std::string("_") + safe;
    return safe;
}

BaseNameText BaseNameTextFromClock(const platform::LocalTime& now) {
    BaseNameText name;
    // The milliseconds are not padded: one minute past midnight on 7 December 2026 gives
    // December_07_2026_60000. snprintf ends the text within the buffer, so View can rely on a NUL.
    std::snprintf(name.text, sizeof name.text, "%s_%02d_%04d_%u", platform::MonthName(now.month),
                  now.day, now.year, static_cast<unsigned>(now.MillisecondsSinceMidnight()));
    return name;
}

std::string BaseNameFromClock(const platform::LocalTime& now) {
    return std::string(BaseNameTextFromClock(now).View());
}

RecordingPaths MakeRecordingPaths(const std::string& birdName, const std::string& baseName,
                                  const std::string& tempFolder,
                                  const std::string& completedFolder) {
    const std::string fileName = SafeFileNamePart(birdName) + "_" + baseName + ".wav";
    return {tempFolder + "/" + fileName, completedFolder + "/" + fileName};
}

}  // namespace warblex
