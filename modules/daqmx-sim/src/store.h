#pragma once

// The task store: the devices and saved tasks the runtime offers, as read from its TOML file.
// The parser is a pure function of the text (no file access, no global state), so that tests
// and the fuzz target can call it directly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace daqmxsim {

struct DeviceConfig {
    std::string name;
    bool simulated = false;
};

enum class SourceKind { Silence, Tone, Noise, Song, Wav };

struct SourceConfig {
    SourceKind kind = SourceKind::Silence;
    double frequency = 1000.0;    // tone, Hz
    double amplitude = 10000.0;   // tone, noise, song: peak value in 16-bit sample units
    uint64_t seed = 0;            // noise, song
    double songsPerMinute = 6.0;  // song
    std::string path;             // wav: absolute, or relative to the working folder
    int fileChannel = 0;          // wav
    bool loop = false;            // wav
};

enum class SinkKind { None, Wav };

struct SinkConfig {
    SinkKind kind = SinkKind::None;
    std::string path;  // wav
};

struct FaultConfig {
    bool loadFails = false;
    bool startFails = false;
    int64_t readFailsEvery = 0;  // 0: never; N: reads N, 2N, 3N, ... fail
    int64_t readHangsAfter = 0;  // 0: never; N: read N+1 blocks until the task is cleared
    bool writeFails = false;
};

enum class Clock { Realtime, Fast };
enum class Direction { Input, Output };

struct TaskConfig {
    std::string name;
    Direction direction = Direction::Input;
    Clock clock = Clock::Realtime;
    double rate = 44100.0;
    // The realtime clock runs this many times faster than real time: a paced stand-in for a
    // fast device, for runs that must be quick yet never outrun a reader that keeps up.
    double speed = 1.0;
    int64_t offset = 0;  // index of the first sample the sources produce
    // Realtime clock: reads that begin at a source index in [fastFirst, fastEnd) come at once,
    // and the clock goes on from the end of the last of them. Empty when equal.
    int64_t fastFirst = 0;
    int64_t fastEnd = 0;
    std::vector<std::string> channels;
    std::vector<SourceConfig> sources;  // one per input channel, in channel order (filled up)
    SinkConfig sink;
    FaultConfig faults;
};

struct Store {
    std::vector<DeviceConfig> devices;  // in file order
    std::vector<TaskConfig> tasks;      // in file order
};

struct StoreError {
    int line = 0;  // 1-based; 0 when no line applies
    std::string message;
};

struct StoreParseResult {
    std::optional<Store> store;  // set on success
    StoreError error;            // set when store is empty
};

// Parses a task store. `baseDir` is the folder of the store file; relative paths in the store
// are made relative to it (empty: left as they are). A text over 1 MiB, or with arrays and
// inline tables nested more than 16 deep, is refused (platform::kHandEditedTomlLimits). Never
// throws.
StoreParseResult ParseTaskStore(std::string_view text, std::string_view baseDir);

}  // namespace daqmxsim
