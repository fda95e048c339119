/*
 * Holds the tables by which the session parser turns a bird's setting keys and mode names into
 * IDs, ranges and bits. Both lookups walk their table from the front and give back a pointer into
 * it, so the result lasts as long as the program and is not the caller's to free. A row's kind
 * decides which TOML types are accepted, and its min and max are themselves allowed values.
 */
#include "host/session_keys.h"

#include <array>

#include "birds/bird_settings.h"

namespace warblex::host {
namespace {

using Kind = SettingKey::Kind;

// The ranges are those the configuration pages allow; where the pages set no range, the
// range is what the value can mean.
constexpr std::array kSettingKeys{
    SettingKey{"PeakThreshold", Kind::Long, LongValueId::PeakThreshold, 0, 65535},
    SettingKey{"PeakRecordDuration", Kind::Long, LongValueId::PeakRecordDuration, 0, 3600000},
    SettingKey{"DisplayWhenMonitoring", Kind::Long, LongValueId::DisplayWhenMonitoring, 0, 3},
    SettingKey{"DisplayWhenRecording", Kind::Long, LongValueId::DisplayWhenRecording, 0, 3},
    SettingKey{"RecordingCutOff", Kind::Long, LongValueId::RecordingCutOff, 0, 60000},
    SettingKey{"PeakComparator", Kind::Long, LongValueId::PeakComparator, 0, 50000},
    SettingKey{"HighPassFilter", Kind::Flag, LongValueId::HighPassFilter, 0, 1},
    SettingKey{"PeakCounterTrigger", Kind::Long, LongValueId::PeakCounterTrigger, 0, 1000000},
    SettingKey{"OutputPan", Kind::Long, LongValueId::OutputPan, 0, 2},
    SettingKey{"OutputVolume", Kind::Long, LongValueId::OutputVolume, -10000, 0},
    SettingKey{"ClipThreshold", Kind::Long, LongValueId::ClipThreshold, 0, 32768},
    SettingKey{"SamplesPerPixel", Kind::Long, LongValueId::SamplesPerPixel, 1, 6000},
    SettingKey{"Visualization", Kind::Long, LongValueId::Visualization, 0, 2},
    SettingKey{"PreBufferSamples", Kind::Long, LongValueId::PreBufferSamples, 0, 5292000},
    SettingKey{"PeakGain", Kind::Float, FloatValueId::PeakGain, 0.5, 50},
    SettingKey{"InputGain", Kind::Float, FloatValueId::InputGain, 0, 1000},
};

// A Mode given as a number is checked against kAllModeBits and not against this table, so a new
// mode has to be entered in both.
constexpr std::array kModeNames{
    ModeName{"Active", BirdMode::Active},
    ModeName{"MonitorOnly", BirdMode::MonitorOnly},
    ModeName{"DirectRecording", BirdMode::DirectRecording},
    ModeName{"Slave", BirdMode::Slave},
};

}  // namespace

// Null is no error yet: the parser then tries the keys it handles itself.
const SettingKey* FindSettingKey(std::string_view name) {
    for (const SettingKey& key : kSettingKeys) {
        if (name == key.name)
            return &key;
    }
    return nullptr;
}

const ModeName* FindModeName(std::string_view name) {
    for (const ModeName& mode : kModeNames) {
        if (name == mode.name)
            return &mode;
    }
    return nullptr;
}

}  // namespace warblex::host
