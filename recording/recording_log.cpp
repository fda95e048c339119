/*
 * Formats finished recordings as one-line JSON entries for a log in their folder, and gets
 * recordings' facts back from such logs and from file names. On the way out, an entry becomes a
 * complete line of text before it is handed to the platform's append call. On the way back,
 * FilesInRecordingLog searches each line for the file key instead of parsing JSON, so it relies on
 * the exact spacing the formatter writes. ParseRecordingFileName needs no log: it splits the name
 * at underscores and rebuilds bird and local start time from the parts.
 */
#include "recording/recording_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/append_file.h"
#include "platform/json_string.h"

namespace warblex {
namespace {

// An absent value becomes a bare JSON null, which keeps "not counted" distinct from a count of 0.
std::string Number(std::optional<uint32_t> value) {
    return value ? std::to_string(*value) : std::string("null");
}

// The match is exact, case included; 0 means no month and makes ParseBaseName refuse the name.
int MonthNumber(const std::string& name) {
    for (int month = 1; month <= 12; ++month) {
        if (name == platform::MonthName(month))
            return month;
    }
    return 0;
}

}  // namespace

const char* RecordingEndText(RecordingEnd end) {
    switch (end) {
        case RecordingEnd::HoldExpired:
            return "hold expired";
        case RecordingEnd::CutOff:
            return "cut-off";
        case RecordingEnd::DirectStop:
            return "direct stop";
        case RecordingEnd::EngineStop:
            return "engine stop";
        case RecordingEnd::Interrupted:
            return "interrupted";
    }
    return "engine stop";
}

std::string IsoTimeText(const platform::LocalTime& time) {
    const int offset = time.utcOffsetMinutes;
    // The sign is printed on its own, so hours and minutes come from the magnitude: -210 gives
    // "-03:30", where dividing -210 itself would give a minus in both fields.
    const int magnitude = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", time.year,
                  time.month, time.day, time.hour, time.minute, time.second, time.millisecond,
                  offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

std::string RecordingLogLine(const RecordingLogEntry& entry) {
    // The text of the file key, with one space after its colon, must stay equal to kKey in
    // FilesInRecordingLog.
    std::string line = "{\"bird\": " + platform::JsonString(entry.bird) +
                       ", \"file\": " + platform::JsonString(entry.file) + ", \"start\": ";
    line += entry.start ? "\"" + IsoTimeText(*entry.start) + "\"" : std::string("null");
    line += ", \"duration_ms\": " + std::to_string(entry.durationMs) +
            ", \"peak_count\": " + Number(entry.peakCount) +
            ", \"pre_buffer_samples\": " + Number(entry.preBufferSamples) +
            ", \"kept\": " + (entry.kept ? "true" : "false") + ", \"end\": \"" +
            RecordingEndText(entry.end) + "\"}\n";
    return line;
}

// The false of a failed append is passed up, and LogFinishedRecording counts it as a log write
// failure.
bool AppendToRecordingLog(const std::string& folder, const RecordingLogEntry& entry) {
    return platform::AppendWholeText(folder + "/" + kRecordingLogName, RecordingLogLine(entry),
                                     kRecordingLogReserveBytes);
}

bool PrepareRecordingLog(const std::string& folder) {
    return platform::ReserveAppendRoom(folder + "/" + kRecordingLogName, kRecordingLogReserveBytes);
}

namespace {

// The JSON string that starts at `at` (its opening quote) in `line`, decoded as the log writes
// strings (JsonString: quotes, backslashes, \n \r \t and \u00XX escaped); empty when none.
std::optional<std::string> JsonStringAt(const std::string& line, size_t at) {
    if (at >= line.size() || line[at] != '"')
        return std::nullopt;
    std::string text;
    for (size_t i = at + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            return text;
        if (c != '\\') {
            text += c;
            continue;
        }
        // Steps onto the escaped character; a line cut off right after a backslash yields nothing.
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i]) {
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'u':
                // `i` stands on the 'u', so its four digits end at i + 4, which must still lie
                // inside the line.
                if (i + 4 >= line.size())
                    return std::nullopt;
                text += static_cast<char>(std::strtol(line.substr(i + 1, 4).c_str(), nullptr, 16));
                i += 4;
                break;
            default:
                text += line[i];
        }
    }
    return std::nullopt;
}

}  // namespace

// A log that cannot be opened gives an empty set, and a file logged twice appears once.
std::set<std::string> FilesInRecordingLog(const std::string& folder) {
    std::set<std::string> files;
    std::ifstream in(folder + "/" + kRecordingLogName);
    constexpr const char* kKey = "\"file\": ";
    for (std::string line; std::getline(in, line);) {
        // A bird name containing this key cannot match first, because its quotes are escaped in
        // the line.
        const size_t key = line.find(kKey);
        if (key == std::string::npos)
            continue;
        if (const std::optional<std::string> file = JsonStringAt(line, key + std::strlen(kKey)))
            files.insert(*file);
    }
    return files;
}

namespace {

// Refuses the signs and spaces that strtoll and atoi would accept, and the length limits keep the
// converted values small.
bool AllDigits(const std::string& text, size_t minLength, size_t maxLength) {
    if (text.size() < minLength || text.size() > maxLength)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// "<bird>_<Month>_<DD>_<YYYY>_<ms>" read from the right; `copies` parts after it (a copy number)
// are skipped first.
std::optional<RecordingName> ParseBaseName(std::vector<std::string> parts, size_t copies) {
    // One bird part and four time parts are the minimum, which keeps the indexing from the end in
    // bounds.
    if (parts.size() < 5 + copies)
        return std::nullopt;
    for (size_t i = 0; i < copies; ++i) {
        if (!AllDigits(parts.back(), 1, 9))
            return std::nullopt;
        parts.pop_back();
    }
    const std::string ms = parts[parts.size() - 1];
    const std::string year = parts[parts.size() - 2];
    const std::string day = parts[parts.size() - 3];
    const int month = MonthNumber(parts[parts.size() - 4]);
    if (!AllDigits(ms, 1, 8) || !AllDigits(year, 4, 4) || !AllDigits(day, 2, 2) || month == 0)
        return std::nullopt;
    const long long msOfDay = std::strtoll(ms.c_str(), nullptr, 10);
    const int dayNumber = std::atoi(day.c_str());
    // The day is not checked against its month; the last time accepted is 86399999, one
    // millisecond before midnight.
    if (dayNumber < 1 || dayNumber > 31 || msOfDay >= 24LL * 3600 * 1000)
        return std::nullopt;
    RecordingName name;
    // Rejoins all but the last four parts: with six parts, the first two form the bird name, with
    // "_" between them.
    for (size_t i = 0; i + 4 < parts.size(); ++i)
        name.bird += (i == 0 ? "" : "_") + parts[i];
    name.start.year = std::atoi(year.c_str());
    name.start.month = month;
    name.start.day = dayNumber;
    // For example, 45296789 becomes 12:34:56.789.
    name.start.hour = static_cast<int>(msOfDay / 3600000);
    name.start.minute = static_cast<int>(msOfDay / 60000 % 60);
    name.start.second = static_cast<int>(msOfDay / 1000 % 60);
    name.start.millisecond = static_cast<int>(msOfDay % 1000);
    // Comes last because the offset is looked up for the date and time set above.
    name.start.utcOffsetMinutes = platform::UtcOffsetMinutesAt(name.start);
    return name;
}

}  // namespace

std::optional<RecordingName> ParseRecordingFileName(const std::string& fileName) {
    constexpr std::string_view kExtension = ".wav";
    if (fileName.size() <= kExtension.size() ||
        fileName.compare(fileName.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
        return std::nullopt;
    // The bird name may hold anything, "_" included; the time part is fixed.
    std::vector<std::string> parts;
    const std::string base = fileName.substr(0, fileName.size() - kExtension.size());
    // Empty parts are kept, so a bird name with a doubled underscore is rejoined unchanged.
    for (size_t from = 0;;) {
        const size_t at = base.find('_', from);
        parts.push_back(base.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            break;
        from = at + 1;
    }
    // A name with a copy number fails this first reading, since its four-digit year lands where a
    // two-digit day is required; the second reading then drops the copy number.
    if (std::optional<RecordingName> name = ParseBaseName(parts, 0))
        return name;
    return ParseBaseName(parts, 1);
}

}  // namespace warblex
