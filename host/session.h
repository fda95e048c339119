#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/active_hours.h"

namespace warblex::host {

// A session as its file describes it, checked for syntax, keys and types but not yet resolved
// against the loaded IO modules. Every item keeps the line it came from, so that later checks
// can still name it.

// A format or channel, named either by its index or by its display name.
struct NameOrIndex {
    bool byIndex = true;
    int64_t index = 0;
    std::string name;
    int line = 0;

    std::string Text() const { return byIndex ? std::to_string(index) : "\"" + name + "\""; }
};

// The `input` or `output` table of a bird.
struct DeviceChoice {
    int line = 0;
    std::string module;  // module name or moduleId
    int moduleLine = 0;
    std::string device;  // device name or base64 DeviceId
    int deviceLine = 0;
    NameOrIndex format;                  // default: index 0
    std::optional<NameOrIndex> channel;  // inputs only; default: index 0
};

// One stored setting of a bird, by ID space and ID.
struct LongSetting {
    int32_t id;
    int32_t value;
};
struct FloatSetting {
    int32_t id;
    float value;
};

// One span of direct recording, in seconds from the start of the run.
struct DirectRecordSpan {
    double on = 0;
    double off = 0;
};

// The range of TriggerEvery, in seconds: a stimulus at most ten times a second (the host's
// loop looks at its schedule every 50 ms), at least once a day.
inline constexpr double kMinTriggerEverySeconds = 0.1;
inline constexpr double kMaxTriggerEverySeconds = 86400;

// The range and default of MinFreeMegabytes (the largest is 1 PiB in MiB).
inline constexpr int64_t kDefaultMinFreeMegabytes = 200;
inline constexpr int64_t kMaxMinFreeMegabytes = int64_t{1} << 30;

struct SessionBird {
    int line = 0;  // line of the bird's table
    std::string name;
    int nameLine = 0;
    int32_t mode = 0;
    int modeLine = 0;
    std::vector<LongSetting> longs;
    std::vector<FloatSetting> floats;
    // Folders and the sound file, already made absolute against the session's folder; a
    // folder not given is empty here and gets the session's default for the bird.
    std::optional<std::string> tempPath;
    std::optional<std::string> completedPath;
    std::string outputFilePath;
    std::string master;  // name of the bird this one follows; empty when none
    int masterLine = 0;
    std::optional<DeviceChoice> input;
    std::optional<DeviceChoice> output;
    double triggerEvery = 0;  // seconds; 0 when the bird plays no stimulus
    int triggerLine = 0;
    std::vector<DirectRecordSpan> directRecord;
    int directRecordLine = 0;
    // The bird's own ActiveHours and Location as read; once the session is checked,
    // activeHours holds the hours the bird keeps (its own or the session's) with their place.
    std::optional<ActiveHours> activeHours;
    std::optional<Location> location;
};

struct Session {
    std::string file;             // the session file as given
    std::string folder;           // its folder, absolute: the base of every relative path
    std::string taskStore;        // absolute path of the NI-DAQmx task store; empty when not given
    std::string tempFolder;       // absolute; default "<folder>/temp"
    std::string completedFolder;  // absolute; default "<folder>/completed"
    std::vector<SessionBird> birds;
    // The disk guard: a bird starts no new recording while a folder it writes has less free
    // space than this; 0 turns the guard off.
    int64_t minFreeMegabytes = kDefaultMinFreeMegabytes;

    // ActiveHours and Location for every bird that records on peaks and has none of its own.
    std::optional<ActiveHours> activeHours;
    std::optional<Location> location;
};

}  // namespace warblex::host
