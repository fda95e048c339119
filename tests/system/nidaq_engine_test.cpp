// Birds recorded by the engine from simulated NI-DAQmx tasks through the staged wb_Nidaq module.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "birds/bird.h"
#include "engine/bird_engine.h"
#include "engine/input_group.h"
#include "fake_links.h"
#include "iomodule/io_module_catalogue.h"
#include "module_named.h"
#include "platform/environment.h"
#include "test_bird.h"
#include "wav_reading.h"

namespace warblex {
namespace {

namespace fs = std::filesystem;
using testing::PumpPending;
using testing::PumpUntil;

// Returns void because gtest's ASSERT_ macros need that; a failed open is reported through the
// test result. With one channel, items and frames are the same number.
void WriteWav(const fs::path& path, const std::vector<int16_t>& samples) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

// A bird on the test's thread that records from the first loud sample for one second.
struct SystemBird : testing::TestBird {
    SystemBird(const fs::path& root, const std::string& name) : TestBird(root, name) {
        // 8000 lies below both simulated amplitudes, 20000 and 12000, so either channel can start
        // a recording.
        bird.SetLongValue(LongValueId::PeakThreshold, 8000);
        bird.SetLongValue(LongValueId::PeakComparator, 1);
        bird.SetLongValue(LongValueId::RecordingCutOff, 1000);
        bird.SetLongValue(LongValueId::HighPassFilter, 0);
    }
};

class NidaqEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / "wbsystem-nidaq";
        // The folder name is fixed, so leftovers of an earlier run are cleared before they could
        // pass for this run's recordings.
        fs::remove_all(root);
        fs::create_directories(root);
        // A two-channel room: a loud tone on ai0, a quieter one of another pitch on ai1.
        std::vector<int16_t> stimulus(44100 / 4);
        for (size_t i = 0; i < stimulus.size(); ++i) {
            // A sawtooth from -1000 to 999 that repeats every 2000 samples; the 11025 samples end
            // at 1024 - 1000 = 24.
            stimulus[i] = static_cast<int16_t>(i % 2000) - 1000;
        }
        WriteWav(root / "stimulus.wav", stimulus);
        stimulusSamples = stimulus;
        // The stream is a temporary, closed at the end of this statement, so the store is complete
        // on disk before the modules load.
        std::ofstream(root / "store.toml") << R"(
[[device]]
name = "Dev1"
simulated = true

[[task]]
name = "wbinput_room"
clock = "fast"
channels = ["Dev1_ai0", "Dev1_ai1"]
  [[task.source]]
  kind = "tone"
  frequency = 441
  amplitude = 20000
  [[task.source]]
  kind = "tone"
  frequency = 882
  amplitude = 12000

[[task]]
name = "wboutput_speaker"
channels = ["Dev1_ao0"]
sink = { kind = "wav", path = "played.wav" }
)";
        ASSERT_TRUE(platform::SetEnvironmentVariable("WARBLEX_DAQMX_STORE",
                                                     (root / "store.toml").string()));
        IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
        // Modules left from an earlier test go first; the load then happens with the store and its
        // variable already in place.
        catalogue.UnloadAll();
        catalogue.LoadFrom(WARBLEX_STAGE_LIB);
        module = testing::ModuleNamed(catalogue, "Nidaq IO Module");
        ASSERT_NE(module, nullptr);
        ASSERT_EQ(module->InputDeviceCount(), 1);
        ASSERT_EQ(module->OutputDeviceCount(), 1);
        engine = std::make_unique<BirdEngine>();
    }
    void TearDown() override {
        // The engine runs on the module's devices, so it must go before the modules are unloaded.
        engine.reset();
        IoModuleCatalogue::Instance().UnloadAll();
        fs::remove_all(root);
    }

    // Birds share the task's single input device and differ only in the channel.
    void SelectInput(SystemBird& b, uint16_t channel) {
        DeviceSelection& input = b.bird.Settings().Input();
        input.SetModule(module);
        input.SetDevice(module->InputDeviceAt(0));
        b.bird.SetLongValue(LongValueId::InputChannel, channel);
    }

    fs::path root;
    std::vector<int16_t> stimulusSamples;
    IoModule* module = nullptr;
    std::unique_ptr<BirdEngine> engine;
};

// The strongest frequency among two candidates, by correlation over the samples.
int DominantOf(const std::vector<int16_t>& samples, int a, int b) {
    // Correlating with both cosine and sine makes the result independent of where in the tone the
    // recording began. At 44100 Hz, 441 Hz repeats every 100 samples and 882 Hz every 50, so over
    // whole periods the other tone cancels out.
    auto power = [&](int frequency) {
        double re = 0, im = 0;
        for (size_t n = 0; n < samples.size(); ++n) {
            const double phase = 2 * M_PI * frequency * static_cast<double>(n) / 44100.0;
            re += samples[n] * std::cos(phase);
            im += samples[n] * std::sin(phase);
        }
        return re * re + im * im;
    };
    // A tie goes to b, so silence would give 882 here; the peak check in the test is what catches
    // a silent file.
    return power(a) > power(b) ? a : b;
}

TEST_F(NidaqEngineTest, TwoChannelsOfOneTaskAndAStimulusEndInTheirFiles) {
    SystemBird left(root, "left");
    SystemBird right(root, "right");
    SelectInput(left, 0);
    SelectInput(right, 1);
    // Only the left bird gets an output; the right one just records its channel.
    DeviceSelection& output = left.bird.Settings().Output();
    output.SetModule(module);
    output.SetDevice(module->OutputDeviceAt(0));
    left.bird.SetStringValue(StringValueId::OutputFilePath, (root / "stimulus.wav").string());

    ASSERT_TRUE(engine->Start());
    // The wb_Nidaq input is one channel per stream: each bird has its own group and stream,
    // and the module reads the task once for both.
    ASSERT_EQ(engine->Groups().size(), 2u);
    ASSERT_NE(left.bird.OutputStream(), nullptr);
    // The sound can be triggered only now, as the output stream is checked to exist after the
    // start.
    left.bird.TriggerSound();
    ASSERT_TRUE(PumpUntil([&] {
        return left.Count(BirdEvent::RecordingStopped) >= 1 &&
               right.Count(BirdEvent::RecordingStopped) >= 1 &&
               left.Count(BirdEvent::SoundCompleted) >= 1;
    }));
    // Stopping comes before the files are read, and the pump then handles the notifications still
    // queued.
    engine->Stop();
    PumpPending();

    struct Expected {
        SystemBird* bird;
        int frequency;
        int peak;
    };
    for (const Expected& e : {Expected{&left, 441, 20000}, Expected{&right, 882, 12000}}) {
        const std::vector<fs::path> files = testing::FilesIn(e.bird->completed);
        ASSERT_FALSE(files.empty()) << e.bird->bird.Name();
        const testing::SndfileContents contents = testing::ReadWithSndfile(files.front());
        const std::vector<int16_t>& samples = contents.samples;
        EXPECT_EQ(contents.info.samplerate, 44100);
        EXPECT_EQ(contents.info.channels, 1);
        // 1000 ms at 44100 Hz is 44100 samples; this is a lower bound, so a longer recording
        // passes too.
        ASSERT_GE(samples.size(), 44100u);  // the one-second cut-off
        EXPECT_EQ(DominantOf(samples, 441, 882), e.frequency) << e.bird->bird.Name();
        const int loudest = *std::max_element(samples.begin(), samples.end());
        // The tolerance is 2 percent: 19600 to 20400 for the left bird, 11760 to 12240 for the
        // right. The ranges do not overlap, so swapped channels fail here as well as in the
        // frequency check.
        EXPECT_NEAR(loudest, e.peak, e.peak / 50) << e.bird->bird.Name();
    }

    const std::vector<int16_t> played = testing::ReadWithSndfile(root / "played.wav").samples;
    // Compares length and every sample, so leading silence, a dropped block or any scaling on the
    // way to the sink would fail.
    EXPECT_EQ(played, stimulusSamples);
}

}  // namespace
}  // namespace warblex
