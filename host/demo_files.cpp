/*
 * Writes a self-contained demo into one folder: a task store, a session and a short WAV stimulus.
 * The two TOML texts are constants and the stimulus is computed in memory, so no input file is
 * needed. WriteDemoFiles settles the absolute paths, creates the folder and writes the files in
 * turn, stopping at the first failure. The session refers to the other two files and to the
 * store's tasks by name, so a rename in one place has to be made in the others.
 */
#include "host/demo_files.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <tuple>
#include <vector>

#include "platform/file.h"
#include "recording/wav_file_writer.h"

namespace warblex::host {
namespace {

// Device names in the session are built on these, such as Dev1_wbinput_room from the device and
// the task. A rate of 30 songs a minute is one every 60 / 30 = 2 seconds; 20 is one every 3.
constexpr const char* kStore =
    R"toml(# Stand-in NI-DAQmx devices and saved tasks of the Warblex demo.
[[device]]
name = "Dev1"
simulated = true

# Two birds in the room: synthetic song, one song every two seconds on each channel.
[[task]]
name = "wbinput_room"
direction = "input"
clock = "realtime"
channels = ["Dev1_ai0", "Dev1_ai1"]
  [[task.source]]
  kind = "song"
  seed = 11
  songs_per_minute = 30
  amplitude = 20000
  [[task.source]]
  kind = "song"
  seed = 12
  songs_per_minute = 30
  amplitude = 18000

# Two birds in the aviary.
[[task]]
name = "wbinput_aviary"
direction = "input"
clock = "realtime"
channels = ["Dev1_ai2", "Dev1_ai3"]
  [[task.source]]
  kind = "song"
  seed = 21
  songs_per_minute = 30
  amplitude = 20000
  [[task.source]]
  kind = "song"
  seed = 22
  songs_per_minute = 20
  amplitude = 15000

# The speaker that plays the stimulus; what it plays lands in played.wav.
[[task]]
name = "wboutput_speaker"
direction = "output"
clock = "realtime"
channels = ["Dev1_ao0"]
sink = { kind = "wav", path = "played.wav" }
)toml";

// Finch's Master has to match the Name of another bird here. No bird gives a format, so
// ResolveDevice falls back to format 0.
constexpr const char* kSession =
    R"toml(# The Warblex demo session: four birds on two simulated input tasks and a speaker.
# Paths are relative to this file. Kept recordings go to completed/<bird name>/.
TaskStore = "store.toml"

# Records on peaks and plays the stimulus every five seconds.
[[bird]]
Name = "Robin"
Mode = ["Active"]
PeakThreshold = 8000
PeakComparator = 200
PeakRecordDuration = 1000
HighPassFilter = false
input = { module = "Nidaq IO Module", device = "Dev1_wbinput_room (simulated)", channel = 0 }
output = { module = "Nidaq IO Module", device = "Dev1_wboutput_speaker (simulated)" }
OutputFilePath = "stimulus.wav"
TriggerEvery = 5

# Conditioned by the high-pass stage, with one second of audio before each peak.
[[bird]]
Name = "Wren"
Mode = ["Active"]
PeakThreshold = 8000
PeakComparator = 200
PeakRecordDuration = 1000
HighPassFilter = true
PreBufferSamples = 44100
input = { module = "Nidaq IO Module", device = "Dev1_wbinput_room (simulated)", channel = 1 }

# Records from the aviary whenever Robin records.
[[bird]]
Name = "Finch"
Mode = ["Active", "Slave"]
Master = "Robin"
input = { module = "Nidaq IO Module", device = "Dev1_wbinput_aviary (simulated)", channel = 0 }

# Watched only: no files.
[[bird]]
Name = "Lark"
Mode = ["Active", "MonitorOnly"]
input = { module = "Nidaq IO Module", device = "Dev1_wbinput_aviary (simulated)", channel = 1 }
)toml";

// Lowest byte first: 0x1234 in 2 bytes is appended as 0x34, 0x12. `bytes` may be at most 4, since
// shifting a 32-bit value by 32 is undefined.
void PutLittleEndian(std::vector<char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Half a second of a rising whistle, 16-bit mono PCM at 44100 Hz.
std::vector<char> StimulusWav() {
    constexpr uint32_t kRate = 44100;
    constexpr uint32_t kFrames = kRate / 2;
    // Two bytes a frame: 22050 frames make 44100 bytes of samples.
    const WavHeader header = MakeWavHeader(kFrames * 2);
    std::vector<char> wav(reinterpret_cast<const char*>(&header),
                          reinterpret_cast<const char*>(&header) + sizeof header);
    double phase = 0;
    for (uint32_t n = 0; n < kFrames; ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double frequency = 2000.0 + 4000.0 * t;
        // The phase is summed step by step because the frequency changes, from 2000 Hz to 4000 Hz
        // at half a second. Taking sin(2 * pi * frequency * t) instead would make the pitch climb
        // twice as fast.
        phase += 2 * std::numbers::pi * frequency / kRate;
        // Rises from 0 to 1 at the middle frame, 11025, and falls back to nearly 0, so the sound
        // neither starts nor stops with a click.
        const double envelope = std::sin(std::numbers::pi * n / kFrames);
        const auto sample = static_cast<int16_t>(std::lround(12000.0 * envelope * std::sin(phase)));
        PutLittleEndian(wav, static_cast<uint16_t>(sample), 2);
    }
    return wav;
}

// When the file cannot be opened the stream is already in its failed state, the write does nothing
// and the answer is false.
bool WriteText(const std::string& path, const char* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(file);
}

}  // namespace

bool WriteDemoFiles(const std::string& folder, DemoFiles& files, std::string& problem) {
    // The paths are filled in before anything is written, so the caller has them on failure too.
    files.folder = std::filesystem::absolute(folder).lexically_normal().string();
    files.store = files.folder + "/store.toml";
    files.session = files.folder + "/session.toml";
    files.stimulus = files.folder + "/stimulus.wav";
    if (!platform::CreateDirectories(files.folder)) {
        problem = "cannot create the folder " + files.folder;
        return false;
    }
    const std::vector<char> stimulus = StimulusWav();
    const std::string store = kStore;
    const std::string session = kSession;
    // The tuples hold bare pointers into `store`, `session` and `stimulus`, which therefore have
    // to outlive the loop. Files written before a failure stay on disk.
    for (const auto& [path, data, size] :
         {std::tuple{files.store, store.data(), store.size()},
          std::tuple{files.session, session.data(), session.size()},
          std::tuple{files.stimulus, stimulus.data(), stimulus.size()}}) {
        if (!WriteText(path, data, size)) {
            problem = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace warblex::host
