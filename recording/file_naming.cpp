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

std::string BaseNameFromClock(const platform::LocalTime& now) {
    char text[64];
    std::snprintf(text, sizeof text, "%s_%02d_%04d_%u", platform::MonthName(now.month), now.day,
                  now.year, static_cast<unsigned>(now.MillisecondsSinceMidnight()));
    return text;
}

RecordingPaths MakeRecordingPaths(const std::string& birdName, const std::string& baseName,
                                  const std::string& tempFolder,
                                  const std::string& completedFolder) {
    const std::string fileName = SafeFileNamePart(birdName) + "_" + baseName + ".wav";
    return {tempFolder + "/" + fileName, completedFolder + "/" + fileName};
}

}  // namespace warblex
