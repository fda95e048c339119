// warblex replay: recordings of a known song played through a session's birds give the files
// that a live run of the same audio keeps, from mono files or one file of several channels,
// and the report places each recording in the file; bad files and counts stop it first.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host_process.h"
#include "json_value.h"
#include "wav_reading.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kFileSeconds = 8;

// Tone bursts: {start s, length s, amplitude}. Robin's tone is high enough to pass the
// high-pass stage (a first difference) above the threshold.
struct Burst {
    double start;
    double length;
    int amplitude;
};
// Robin's song: a loud call (kept), a click of a few peaks (discarded), and a call that runs
// past the cut-off (kept at its full length, then its rest in a recording of its own). Wren's
// channel has a call of its own, recorded only when Robin records (Wren follows Robin).
const std::vector<Burst> kRobin = {{1.0, 0.3, 20000}, {3.0, 0.01, 20000}, {4.5, 2.5, 15000}};
const std::vector<Burst> kWren = {{1.2, 0.4, 9000}, {5.0, 0.2, 12000}};

std::vector<int16_t> Song(const std::vector<Burst>& bursts, double hz) {
    std::vector<int16_t> samples(static_cast<size_t>(kFileSeconds * kRate));
    for (const Burst& b : bursts) {
        const size_t first = static_cast<size_t>(b.start * kRate);
        for (size_t i = 0; i < static_cast<size_t>(b.length * kRate); ++i)
            samples[first + i] =
                static_cast<int16_t>(b.amplitude * std::sin(2 * M_PI * hz * i / kRate));
    }
    return samples;
}

void WriteWav(const fs::path& path, const std::vector<std::vector<int16_t>>& channels,
              int rate = kRate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::vector<int16_t> frames;
    for (size_t i = 0; i < channels[0].size(); ++i) {
        for (const auto& channel : channels)
            frames.push_back(channel[i]);
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_write_short(file, frames.data(), static_cast<sf_count_t>(frames.size()));
    sf_close(file);
}

// The sound of every WAV file in `folder` (a bird's), sorted.
std::vector<std::vector<int16_t>> SoundsIn(const fs::path& folder) {
    std::vector<std::vector<int16_t>> sounds;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".wav")
                continue;  // the recording log
            const warblex::testing::SndfileContents wav =
                warblex::testing::ReadWithSndfile(entry.path());
            EXPECT_TRUE(wav.opened) << entry.path();
            EXPECT_EQ(wav.info.channels, 1);
            EXPECT_EQ(wav.info.samplerate, kRate);
            sounds.push_back(wav.samples);
        }
    }
    std::sort(sounds.begin(), sounds.end());
    return sounds;
}

// The same birds for the live run and the replays (which take no notice of the inputs named).
const std::string kBirds = R"toml(
[[bird]]
Name = "Robin"
PeakThreshold = 8000
PeakComparator = 1000
PeakRecordDuration = 1000
RecordingCutOff = 2000
PreBufferSamples = 4410
input = { module = "Nidaq IO Module", device = "Dev1_wbinput_live (simulated)", channel = 0 }

[[bird]]
Name = "Wren"
Master = "Robin"
PreBufferSamples = 2205
input = { module = "Nidaq IO Module", device = "Dev1_wbinput_live (simulated)", channel = 1 }
)toml";

// The files at eight times real time, then silence past the end of the recordings.
const std::string kLiveStore = R"toml([[device]]
name = "Dev1"
simulated = true

[[task]]
name = "wbinput_live"
speed = 8
channels = ["Dev1_ai0", "Dev1_ai1"]
  [[task.source]]
  kind = "wav"
  path = "robin.wav"
  [[task.source]]
  kind = "wav"
  path = "wren.wav"
)toml";

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteWav(work.Path() / "robin.wav", {Song(kRobin, 6000)});
        WriteWav(work.Path() / "wren.wav", {Song(kWren, 3000)});
        WriteWav(work.Path() / "both.wav", {Song(kRobin, 6000), Song(kWren, 3000)});
        WriteFile(work.Path() / "store.toml", kLiveStore);
        WriteFile(work.Path() / "session.toml", "TaskStore = \"store.toml\"\n" + kBirds);
    }

    TempFolder work;
};

// The seconds of audio the bird that heard least of a run heard, from its summary.
double LeastHeard(const fs::path& summaryPath) {
    JsonValue summary;
    if (!ParseJson(ReadFile(summaryPath), summary))
        return 0;
    double least = 1e9;
    for (const JsonValue& bird : summary["birds"].items)
        least = std::min(least, bird["seconds_processed"].number);
    return least;
}

TEST_F(ReplayTest, ReplaysKeepWhatALiveRunOfTheSameAudioKeeps) {
    // The live run must hear the files and the silence in which the last recording ends, 9 s
    // of audio (its 8.1 s and a margin): at eight times real time 1.4 s are enough, unless the
    // machine (a sanitizer build) cannot keep up; then it runs again for longer.
    HostResult live;
    for (const char* seconds : {"1.4", "5", "20"}) {
        fs::remove_all(work.Path() / "temp");
        fs::remove_all(work.Path() / "completed");
        live = RunHost(std::string("run session.toml --summary live.json --seconds ") + seconds,
                       work.Path());
        ASSERT_EQ(live.exitCode, 0) << live.err;
        if (LeastHeard(work.Path() / "live.json") >= 9)
            break;
    }
    ASSERT_GE(LeastHeard(work.Path() / "live.json"), 9) << live.out;
    const auto liveRobin = SoundsIn(work.Path() / "completed/Robin");
    const auto liveWren = SoundsIn(work.Path() / "completed/Wren");
    ASSERT_EQ(liveRobin.size(), 3u) << live.out;
    ASSERT_EQ(liveWren.size(), 3u) << live.out;

    struct Case {
        const char* files;
        const char* keep;
    };
    for (const Case& c : {Case{"robin.wav wren.wav", "kept-mono"}, Case{"both.wav", "kept-both"}}) {
        SCOPED_TRACE(c.files);
        const HostResult replay =
            RunHost(std::string("replay session.toml ") + c.files + " --keep " + c.keep +
                        " --summary " + c.keep + ".json",
                    work.Path());
        ASSERT_EQ(replay.exitCode, 0) << replay.err << replay.out;
        EXPECT_EQ(SoundsIn(work.Path() / c.keep / "Robin"), liveRobin);
        EXPECT_EQ(SoundsIn(work.Path() / c.keep / "Wren"), liveWren);
        EXPECT_EQ(SoundsIn(work.Path() / "completed/Robin"), liveRobin);  // left alone

        JsonValue summary;
        ASSERT_TRUE(ParseJson(ReadFile(work.Path() / (std::string(c.keep) + ".json")), summary));
        EXPECT_TRUE(summary["complete"].boolean);
        const JsonValue& robin = summary["birds"][0];
        EXPECT_EQ(robin["name"].text, "Robin");
        EXPECT_EQ(robin["files_kept"].number, 3);
        EXPECT_EQ(robin["files_discarded"].number, 1);
        // Each recording holds its burst, in the order of the song.
        const JsonValue& recordings = robin["recordings"];
        ASSERT_EQ(recordings.items.size(), 4u);
        for (size_t i = 0; i < kRobin.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(recordings[i]["kept"].boolean, i != 1);
            EXPECT_LE(recordings[i]["start"].number, kRobin[i].start);
            EXPECT_GT(recordings[i]["end"].number, kRobin[i].start);
            EXPECT_EQ(recordings[i]["file"].kind == JsonValue::Kind::String, i != 1);
        }
        // The call that outlasts the cut-off is cut after two seconds of recording; its rest
        // starts on the next block.
        const double cut = recordings[2]["end"].number - recordings[2]["start"].number;
        EXPECT_GE(cut, 2.0);
        EXPECT_LT(cut, 2.1);
        EXPECT_TRUE(recordings[3]["kept"].boolean);
        EXPECT_NEAR(recordings[3]["start"].number, recordings[2]["end"].number, 0.15);
        EXPECT_EQ(summary["birds"][1]["files_kept"].number, 3);
        EXPECT_NE(replay.out.find("Robin: " + std::string(c.files).substr(0, 9)), std::string::npos)
            << replay.out;
    }
}

TEST_F(ReplayTest, BadFilesAndCountsStopBeforeAnythingRuns) {
    WriteWav(work.Path() / "fast.wav", {Song(kRobin, 6000), Song(kWren, 3000)}, 48000);
    WriteFile(work.Path() / "text.wav", "not a wav file");
    struct Case {
        const char* files;
        const char* message;
    };
    const Case cases[] = {
        {"robin.wav", "the files have 1 channels for 2 birds (\"Robin\", \"Wren\")"},
        {"both.wav robin.wav", "the files have 3 channels for 2 birds"},
        {"fast.wav", "fast.wav: 48000 samples a second"},
        {"text.wav", "text.wav: not a WAV file"},
        {"missing.wav", "missing.wav: not a WAV file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        const HostResult result =
            RunHost(std::string("replay session.toml ") + c.files + " --keep kept", work.Path());
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(work.Path() / "kept/Robin"));
    }
}

}  // namespace
}  // namespace hosttest
