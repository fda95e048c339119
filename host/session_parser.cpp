// The one file that includes toml++ (slow to compile): the session file's syntax and types.
#include "host/session_parser.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/toml.h"

#include "birds/bird_settings.h"
#include "host/session_keys.h"
#include "platform/read_only_file.h"
#include "platform/toml_text.h"

namespace warblex::host {
namespace {

namespace fs = std::filesystem;

// toml++ counts lines from 1. In `key = value` the value begins on the line of its key, so this
// line serves for the key too.
int LineOf(const toml::node& node) {
    return static_cast<int>(node.source().begin.line);
}

// The entries of a table in file order (toml++ keeps them sorted by key), so that settings are
// applied, and problems reported, in the order the file gives them.
std::vector<std::pair<std::string, const toml::node*>> InFileOrder(const toml::table& table) {
    std::vector<std::tuple<toml::source_position, std::string, const toml::node*>> entries;
    for (auto&& [key, value] : table)
        entries.emplace_back(key.source().begin, std::string(key.str()), &value);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const toml::source_position& pa = std::get<0>(a);
        const toml::source_position& pb = std::get<0>(b);
        // The column decides between keys of one line: for { module = "m", device = "d" } toml++
        // gives device first by its name, and the sort puts module back in front.
        return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
    });
    std::vector<std::pair<std::string, const toml::node*>> ordered;
    for (auto& [position, key, value] : entries)
        ordered.emplace_back(std::move(key), value);
    return ordered;
}

// A bound of a range as a user would write it: "0.5", "50", "-10000", "5292000".
std::string RangeNumber(double value) {
    // Whole numbers take their own path because a stream keeps six digits and would print 5292000
    // as 5.292e+06, while std::to_string on a double would print 0.5 as 0.500000.
    if (value == std::floor(value))
        return std::to_string(static_cast<long long>(value));
    std::ostringstream text;
    text << value;
    return text.str();
}

// Walks one session document; the first problem ends the walk (the Fail* calls answer false).
class SessionReader {
  public:
    SessionReader(const std::string& path, Session& session, SessionError& error)
        : session_(session), error_(error) {
        // Both results are cleared at once, so a text that fails before Read leaves an empty
        // session with its file and folder, and an error that names the file.
        error_ = SessionError{};
        error_.file = path;
        session_ = Session{};
        session_.file = path;
        // A relative path counts from the working directory: "../night/run.toml" seen from /data/a
        // gives /data/night. The ".." is removed from the text alone, without asking the file
        // system about links.
        session_.folder = fs::absolute(fs::path(path)).parent_path().lexically_normal().string();
    }

    bool Read(const toml::table& root) {
        session_.tempFolder = Absolute("temp");
        session_.completedFolder = Absolute("completed");
        const toml::node* birds = nullptr;
        for (const auto& [name, node] : InFileOrder(root)) {
            const toml::node& value = *node;
            const int line = LineOf(value);
            if (name == "bird") {
                // Kept for after the loop, so that the session's own keys are read before any
                // bird, even when a [Location] table stands below the birds.
                birds = &value;
            } else if (name == "ActiveHours") {
                if (!ActiveHoursValue(value, line, session_.activeHours))
                    return false;
            } else if (name == "Location") {
                if (!LocationValue(value, line, session_.location))
                    return false;
            } else if (name == "TaskStore" || name == "TempFolder" || name == "CompletedFolder") {
                std::string text;
                if (!String(value, line, name, false, text))
                    return false;
                std::string& target = name == "TaskStore"    ? session_.taskStore
                                      : name == "TempFolder" ? session_.tempFolder
                                                             : session_.completedFolder;
                target = Absolute(text);
            } else if (name == "MinFreeMegabytes") {
                // The type is tested first because as_integer() gives null for a value of another
                // type.
                if (!value.is_integer() || value.as_integer()->get() < 0 ||
                    value.as_integer()->get() > kMaxMinFreeMegabytes)
                    return Fail(line, name,
                                "must be an integer from 0 to " +
                                    std::to_string(kMaxMinFreeMegabytes) + " (megabytes)");
                session_.minFreeMegabytes = value.as_integer()->get();
            } else {
                return Fail(line, name, "unknown key");
            }
        }
        if (birds == nullptr)
            return Fail(1, "bird", "the session has no [[bird]] table");
        const toml::array* list = birds->as_array();
        // A single [bird] table is no array and ends here, as does a list that mixes tables with
        // other values. Past this test as_table() below cannot give null.
        if (list == nullptr || !list->is_array_of_tables())
            return Fail(LineOf(*birds), "bird", "must be [[bird]] tables");
        for (const toml::node& bird : *list) {
            if (!ReadBird(*bird.as_table()))
                return false;
        }
        return true;
    }

  private:
    bool Fail(int line, const std::string& key, const std::string& message) {
        error_.line = line;
        error_.key = key;
        error_.message = message;
        return false;
    }

    // With the session in /data/night, "temp" gives /data/night/temp and "../calls/a.wav" gives
    // /data/calls/a.wav; an absolute path is just tidied. An empty path would give the session's
    // folder itself, so ReadBird keeps an empty TempPath or CompletedPath away from here.
    std::string Absolute(const std::string& path) const {
        fs::path p(path);
        if (!p.is_absolute())
            p = fs::path(session_.folder) / p;
        return p.lexically_normal().string();
    }

    bool String(const toml::node& value, int line, const std::string& key, bool mayBeEmpty,
                std::string& out) {
        if (!value.is_string())
            return Fail(line, key, "must be a string");
        out = value.as_string()->get();
        if (!mayBeEmpty && out.empty())
            return Fail(line, key, "must not be empty");
        return true;
    }

    // An integer or a floating-point number.
    bool Number(const toml::node& value, int line, const std::string& key, double& out) {
        if (value.is_integer())
            out = static_cast<double>(value.as_integer()->get());
        else if (value.is_floating_point())
            out = value.as_floating_point()->get();
        else
            return Fail(line, key, "must be a number");
        // TOML allows inf and nan. A nan would slip through the range tests of the callers,
        // because both `<` and `>` are false for it.
        if (!std::isfinite(out))
            return Fail(line, key, "must be a finite number");
        return true;
    }

    bool Setting(const SettingKey& setting, const toml::node& value, int line, SessionBird& bird) {
        const std::string key = setting.name;
        const std::string range = RangeNumber(setting.min) + " to " + RangeNumber(setting.max);
        switch (setting.kind) {
            case SettingKey::Kind::Flag:
                // A flag may be a boolean or 0 or 1: HighPassFilter = true and HighPassFilter = 1
                // store the same value. A non-boolean falls through to the integer branch, where
                // the key's range of 0 to 1 does the rest.
                if (value.is_boolean()) {
                    bird.longs.push_back({setting.id, value.as_boolean()->get() ? 1 : 0});
                    return true;
                }
                [[fallthrough]];
            case SettingKey::Kind::Long: {
                if (!value.is_integer()) {
                    return Fail(line, key,
                                setting.kind == SettingKey::Kind::Flag
                                    ? "must be true, false, 0 or 1"
                                    : "must be an integer");
                }
                const int64_t number = value.as_integer()->get();
                if (number < setting.min || number > setting.max)
                    return Fail(line, key, "must be from " + range);
                // The narrowing loses nothing, as the range test has passed and the ranges in the
                // key table lie well within 32 bits.
                bird.longs.push_back({setting.id, static_cast<int32_t>(number)});
                return true;
            }
            case SettingKey::Kind::Float: {
                double number = 0;
                if (!Number(value, line, key, number))
                    return false;
                if (number < setting.min || number > setting.max)
                    return Fail(line, key, "must be from " + range);
                bird.floats.push_back({setting.id, static_cast<float>(number)});
                return true;
            }
        }
        return Fail(line, key, "unknown key");
    }

    bool Mode(const toml::node& value, int line, SessionBird& bird) {
        bird.modeLine = line;
        if (value.is_integer()) {
            const int64_t number = value.as_integer()->get();
            // A number is taken as the bits themselves, in any mix from 0 to kAllModeBits; it
            // replaces the default that ReadBird put in.
            if (number < 0 || number > kAllModeBits)
                return Fail(line, "Mode", "must be from 0 to 15 or a list of mode names");
            bird.mode = static_cast<int32_t>(number);
            return true;
        }
        const toml::array* names = value.as_array();
        if (names == nullptr)
            return Fail(line, "Mode", "must be a list of mode names or a number");
        // The list replaces the default Active instead of adding to it: ["MonitorOnly"] gives that
        // bit alone, and an empty list gives 0. A name given twice changes nothing, since the bits
        // are joined with |.
        bird.mode = 0;
        for (const toml::node& item : *names) {
            const ModeName* mode =
                item.is_string() ? FindModeName(item.as_string()->get()) : nullptr;
            if (mode == nullptr) {
                return Fail(LineOf(item), "Mode",
                            "unknown mode (Active, MonitorOnly, DirectRecording, Slave)");
            }
            bird.mode |= mode->bit;
        }
        return true;
    }

    // An integer is an index and a string a name, so "0" in quotes stands for a format or channel
    // called 0. Whether the index or name exists is left to the later step that knows the loaded
    // modules.
    bool NameOrIndexValue(const toml::node& value, int line, const std::string& key,
                          NameOrIndex& out) {
        out.line = line;
        if (value.is_integer()) {
            out.byIndex = true;
            out.index = value.as_integer()->get();
            if (out.index < 0)
                return Fail(line, key, "must not be negative");
            return true;
        }
        if (value.is_string()) {
            out.byIndex = false;
            out.name = value.as_string()->get();
            return true;
        }
        return Fail(line, key, "must be an index or a name");
    }

    bool Device(const toml::node& value, int line, const std::string& key, bool isInput,
                std::optional<DeviceChoice>& out) {
        const toml::table* table = value.as_table();
        if (table == nullptr)
            return Fail(line, key, "must be a table { module = ..., device = ... }");
        DeviceChoice choice;
        choice.line = line;
        // A format left out keeps index 0 and takes the line of the table, so a later error about
        // it still has a place.
        choice.format.line = line;
        for (const auto& [name, node] : InFileOrder(*table)) {
            const toml::node& item = *node;
            const std::string fullKey = key + "." + name;
            const int itemLine = LineOf(item);
            if (name == "module") {
                choice.moduleLine = itemLine;
                if (!String(item, itemLine, fullKey, false, choice.module))
                    return false;
            } else if (name == "device") {
                choice.deviceLine = itemLine;
                if (!String(item, itemLine, fullKey, false, choice.device))
                    return false;
            } else if (name == "format") {
                if (!NameOrIndexValue(item, itemLine, fullKey, choice.format))
                    return false;
            } else if (name == "channel" && isInput) {
                // Set even before the value is read: a channel left out stays nullopt and can be
                // told from an explicit 0. For an output the key falls to the last branch and is
                // refused as unknown.
                choice.channel.emplace();
                if (!NameOrIndexValue(item, itemLine, fullKey, *choice.channel))
                    return false;
            } else {
                return Fail(itemLine, fullKey, "unknown key");
            }
        }
        // String refuses an empty value, so an empty field here means that the key was missing.
        if (choice.module.empty())
            return Fail(line, key + ".module", "missing");
        if (choice.device.empty())
            return Fail(line, key + ".device", "missing");
        out = choice;
        return true;
    }

    bool DirectRecord(const toml::node& value, int line, SessionBird& bird) {
        bird.directRecordLine = line;
        const toml::array* spans = value.as_array();
        if (spans == nullptr)
            return Fail(line, "DirectRecord", "must be a list of [on, off] pairs of seconds");
        for (const toml::node& span : *spans) {
            const toml::array* pair = span.as_array();
            const int spanLine = LineOf(span);
            // The length is settled before get(0) and get(1) are followed, which give null past
            // the end.
            if (pair == nullptr || pair->size() != 2)
                return Fail(spanLine, "DirectRecord", "each entry must be [on, off] in seconds");
            DirectRecordSpan entry;
            if (!Number(*pair->get(0), spanLine, "DirectRecord", entry.on) ||
                !Number(*pair->get(1), spanLine, "DirectRecord", entry.off))
                return false;
            // [0, 60] passes; [60, 60] does not, since the span would have no length. A nan cannot
            // reach this test, as Number refuses it.
            if (entry.on < 0 || entry.off <= entry.on)
                return Fail(spanLine, "DirectRecord", "needs 0 <= on < off");
            bird.directRecord.push_back(entry);
        }
        return true;
    }

    // [["05:00", "09:30"], ["sunset-01:00", "sunset+00:30"]]
    bool ActiveHoursValue(const toml::node& value, int line, std::optional<ActiveHours>& out) {
        const char* shape =
            "must be a list of [start, end] windows, such as [[\"05:00\", "
            "\"09:30\"], [\"sunset-01:00\", \"sunset+00:30\"]]";
        const toml::array* windows = value.as_array();
        if (windows == nullptr || windows->empty())
            return Fail(line, "ActiveHours", shape);
        ActiveHours hours;
        hours.line = line;
        for (const toml::node& item : *windows) {
            const toml::array* pair = item.as_array();
            const int itemLine = LineOf(item);
            if (pair == nullptr || pair->size() != 2 || !pair->get(0)->is_string() ||
                !pair->get(1)->is_string())
                return Fail(itemLine, "ActiveHours", shape);
            ActiveWindow window;
            window.line = itemLine;
            std::string problem;
            // The || stops at the first bad time, so `problem` is about the start when both are
            // wrong.
            if (!ParseDayTime(pair->get(0)->as_string()->get(), window.start, problem) ||
                !ParseDayTime(pair->get(1)->as_string()->get(), window.end, problem))
                return Fail(itemLine, "ActiveHours", problem);
            // Compares the parsed times. A window whose end is the earlier clock time, such as
            // 22:00 to 04:00, is not refused here.
            if (window.start == window.end)
                return Fail(itemLine, "ActiveHours",
                            "the window " + window.Text() + " ends where it begins");
            hours.windows.push_back(std::move(window));
        }
        out = std::move(hours);
        return true;
    }

    // { latitude = 52.1, longitude = 5.2 }
    bool LocationValue(const toml::node& value, int line, std::optional<Location>& out) {
        const toml::table* table = value.as_table();
        if (table == nullptr)
            return Fail(line, "Location", "must be a table { latitude = ..., longitude = ... }");
        Location where;
        // Flags tell whether a key was there, because 0 is a real latitude and longitude.
        bool hasLatitude = false;
        bool hasLongitude = false;
        for (const auto& [name, node] : InFileOrder(*table)) {
            const std::string key = "Location." + name;
            const int itemLine = LineOf(*node);
            const bool latitude = name == "latitude";
            if (!latitude && name != "longitude")
                return Fail(itemLine, key, "unknown key");
            double number = 0;
            if (!Number(*node, itemLine, key, number))
                return false;
            const double limit = latitude ? 90 : 180;
            if (number < -limit || number > limit) {
                return Fail(itemLine, key,
                            "must be from " + RangeNumber(-limit) + " to " + RangeNumber(limit) +
                                " degrees (" + (latitude ? "north" : "east") + " positive)");
            }
            (latitude ? where.latitude : where.longitude) = number;
            (latitude ? hasLatitude : hasLongitude) = true;
        }
        if (!hasLatitude || !hasLongitude)
            return Fail(line, hasLatitude ? "Location.longitude" : "Location.latitude", "missing");
        out = where;
        return true;
    }

    // Builds the bird in a local value and adds it to the session once all its keys have been
    // read, so a refused bird is never in the list. The keys come in file order, and several
    // branches note the line that CheckSession needs for its own errors.
    bool ReadBird(const toml::table& table) {
        SessionBird bird;
        bird.line = LineOf(table);
        bird.mode = BirdMode::Active;
        bird.modeLine = bird.line;
        for (const auto& [name, node] : InFileOrder(table)) {
            const toml::node& value = *node;
            const int line = LineOf(value);
            bool ok = true;
            // The setting table is asked first; the names handled below must not appear in it, or
            // their branches would never be reached.
            if (const SettingKey* setting = FindSettingKey(name)) {
                ok = Setting(*setting, value, line, bird);
            } else if (name == "Name") {
                bird.nameLine = line;
                ok = String(value, line, name, false, bird.name);
            } else if (name == "Mode") {
                ok = Mode(value, line, bird);
            } else if (name == "Master") {
                bird.masterLine = line;
                ok = String(value, line, name, false, bird.master);
            } else if (name == "TempPath" || name == "CompletedPath") {
                std::string text;
                // Empty is allowed here and kept apart from a missing key: "" is stored as a
                // value, whereas a missing key leaves nullopt and takes the session's default
                // folder.
                ok = String(value, line, name, true, text);
                // An empty folder stays empty: the engine then reports the bird.
                (name == "TempPath" ? bird.tempPath : bird.completedPath) =
                    text.empty() ? text : Absolute(text);
            } else if (name == "OutputFilePath") {
                std::string text;
                ok = String(value, line, name, false, text);
                // Runs even when String failed, which does no harm as the bird is then dropped.
                // The limit below counts the absolute path, so a short relative path in a deep
                // folder can exceed it; the message spells the number out and has to change with
                // the constant.
                bird.outputFilePath = Absolute(text);
                if (ok && bird.outputFilePath.size() > kMaxOutputFilePathLength)
                    ok = Fail(line, name, "the path is longer than 511 characters");
            } else if (name == "input" || name == "output") {
                ok = Device(value, line, name, name == "input",
                            name == "input" ? bird.input : bird.output);
            } else if (name == "TriggerEvery") {
                bird.triggerLine = line;
                ok = Number(value, line, name, bird.triggerEvery);
                // The lower limit is above 0, so a key that passes cannot be mistaken for the 0
                // that means no stimulus. 0.1 and 86400 themselves pass.
                if (ok && (bird.triggerEvery < kMinTriggerEverySeconds ||
                           bird.triggerEvery > kMaxTriggerEverySeconds)) {
                    ok = Fail(line, name,
                              "must be from " + RangeNumber(kMinTriggerEverySeconds) + " to " +
                                  RangeNumber(kMaxTriggerEverySeconds) + " seconds");
                }
            } else if (name == "DirectRecord") {
                ok = DirectRecord(value, line, bird);
            } else if (name == "ActiveHours") {
                ok = ActiveHoursValue(value, line, bird.activeHours);
            } else if (name == "Location") {
                ok = LocationValue(value, line, bird.location);
            } else {
                ok = Fail(line, name, "unknown key");
            }
            if (!ok)
                return false;
        }
        if (bird.name.empty())
            return Fail(bird.line, "Name", "the bird has no name");
        session_.birds.push_back(std::move(bird));
        return true;
    }

    // References to the caller's objects, so a failed read leaves whatever was read so far in the
    // session; it is for use after a true answer.
    Session& session_;
    SessionError& error_;
};

}  // namespace

bool ParseSessionText(std::string_view text, const std::string& path, Session& session,
                      SessionError& error) {
    // Comes before the guard because its constructor puts the path into `error`; the two early
    // exits below fill in just the line and the message.
    SessionReader reader(path, session, error);
    // The text goes through the platform's guard first: toml++ must never see input it
    // mishandles, and no session may be big or deep enough to exhaust memory or the stack.
    std::string prepared;
    platform::TomlTextError refused;
    if (!platform::PrepareTomlText(text, prepared, refused, platform::kHandEditedTomlLimits)) {
        error.line = refused.line;
        error.message = "not a valid TOML file: " + refused.message;
        return false;
    }
    // Parses the prepared text, not the one passed in. The result is either a table or an error,
    // so it has to be tested before table() is called.
    toml::parse_result parsed = toml::parse(prepared, path);
    if (!parsed) {
        const toml::parse_error& problem = parsed.error();
        error.line = static_cast<int>(problem.source().begin.line);
        error.message = "not a valid TOML file: " + std::string(problem.description());
        return false;
    }
    // The reader copies what it needs, so nothing in the session points into `parsed` once it is
    // gone.
    return reader.Read(parsed.table());
}

bool ParseSessionFile(const std::string& path, Session& session, SessionError& error) {
    // Only a regular file is read, and no more of it than a session may hold: a pipe would wait
    // for a writer for ever, and a device such as /dev/zero never ends.
    platform::ReadOnlyFile file;
    if (!file.Open(path)) {
        error = SessionError{path, 0, "", "cannot read the session file (not a regular file?)"};
        return false;
    }
    const size_t limit = platform::kHandEditedTomlLimits.maxBytes;
    // One byte more than the limit tells a full file from one that is too large: with a limit of
    // 100, a read of 100 passes and a read of 101 is refused.
    std::string text(limit + 1, '\0');
    const int64_t read = file.ReadAt(0, text.data(), text.size());
    if (read < 0) {
        error = SessionError{path, 0, "", "cannot read the session file"};
        return false;
    }
    if (static_cast<size_t>(read) > limit) {
        error = SessionError{path, 0, "",
                             "the session file is larger than " + std::to_string(limit) + " bytes"};
        return false;
    }
    // Cuts off the unused rest of the buffer, whose NUL bytes would otherwise reach the parser as
    // text.
    text.resize(static_cast<size_t>(read));
    return ParseSessionText(text, path, session, error);
}

}  // namespace warblex::host
