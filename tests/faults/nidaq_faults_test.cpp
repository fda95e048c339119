// The engine on the staged wb_Nidaq module over stand-in tasks that fail to load, to start, to
// read or to write, or whose reads hang.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "daqmx/warblex_sim.h"
#include "engine/bird_engine.h"
#include "engine/input_group.h"
#include "fault_support.h"
#include "iomodule/io_module_catalogue.h"
#include "module_named.h"
#include "platform/environment.h"
#include "platform/thread.h"

namespace warblex::faults {
namespace {

using testing::PumpPending;

// One input task per entry (channel Dev1_ai0 each) with its faults, and one output task.
struct TaskFaults {
    std::string name;
    std::string faults;  // the TOML inline table's contents
    // The realtime clock's speed: 20 times real time is quick, yet never faster than the
    // recorders' files can be written, so that a file holds every sample whatever else the
    // machine is doing; 1 where a test needs the pace of a device.
    int speed = 20;
};

class NidaqFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = FreshTestRoot();
        // A ramp the tasks play in a loop, so that any lost or repeated sample shows.
        std::vector<int16_t> ramp(32768);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<int16_t>(i);
        WriteWav(root / "ramp.wav", ramp);
        WriteWav(root / "stimulus.wav", std::vector<int16_t>(4410, 1234));
    }
    void TearDown() override {
        birds.clear();
        engine.reset();
        IoModuleCatalogue::Instance().UnloadAll();
        fs::remove_all(root);
    }

    static void WriteWav(const fs::path& path, const std::vector<int16_t>& samples) {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
    }

    // Writes a store (a fresh file each time, so the runtime reads it again) and points the
    // runtime at it.
    void WriteStore(const std::vector<TaskFaults>& inputs, const std::string& outputFaults = "") {
        const fs::path store = root / ("store" + std::to_string(++storeCount) + ".toml");
        std::ofstream out(store);
        out << "[[device]]\nname = \"Dev1\"\nsimulated = true\n";
        for (const TaskFaults& task : inputs) {
            out << "\n[[task]]\nname = \"" << task.name
                << "\"\nclock = \"realtime\"\nspeed = " << task.speed << "\n"
                << "channels = [\"Dev1_ai0\"]\n";
            if (!task.faults.empty())
                out << "faults = { " << task.faults << " }\n";
            out << "  [[task.source]]\n  kind = \"wav\"\n  path = \"ramp.wav\"\n  loop = true\n";
        }
        out << "\n[[task]]\nname = \"wboutput_speaker\"\nchannels = [\"Dev1_ao0\"]\n"
            << "sink = { kind = \"wav\", path = \"played.wav\" }\n";
        if (!outputFaults.empty())
            out << "faults = { " << outputFaults << " }\n";
        out.close();
        ASSERT_TRUE(platform::SetEnvironmentVariable("WARBLEX_DAQMX_STORE", store.string()));
    }
    // Loads the staged module afresh; the number of input devices it offers.
    size_t LoadModule() {
        engine.reset();
        IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
        catalogue.UnloadAll();
        catalogue.LoadFrom(WARBLEX_STAGE_LIB);
        module = testing::ModuleNamed(catalogue, "Nidaq IO Module");
        if (module == nullptr)
            return 0;
        engine = std::make_unique<BirdEngine>();
        return static_cast<size_t>(module->InputDeviceCount());
    }
    FaultBird& AddBird(const std::string& name, int inputDevice) {
        birds.push_back(std::make_unique<FaultBird>(root, name));
        FaultBird& b = *birds.back();
        DeviceSelection& input = b.bird.Settings().Input();
        input.SetModule(module);
        input.SetDevice(module->InputDeviceAt(inputDevice));
        b.RecordShortFiles(1000);
        return b;
    }
    std::vector<int32_t> BirdCodes(const FaultBird& b) const {
        return b.window.Codes(BirdEventMessage());
    }
    // Every kept file of the bird is whole and continues the ramp without a break; all but the
    // one the stop ended ran to the one-second cut-off.
    static void ExpectWholeRampFiles(const FaultBird& b, size_t atLeast) {
        const auto files = FilesIn(b.completed);
        EXPECT_GE(files.size(), atLeast) << [&b] {
            std::string text = fs::is_directory(b.completed) ? "" : "no completed folder; ";
            for (const fs::path& left : FilesIn(b.temp))
                text += left.filename().string() + " left; ";
            return text + std::to_string(b.bird.Statistics().writeFailures.load()) +
                   " write failures";
        }();
        size_t shortFiles = 0;
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            EXPECT_TRUE(IsCompleteWav(file));
            const SndfileContents contents = ReadWithSndfile(file);
            shortFiles += contents.samples.size() < 44100u ? 1 : 0;
            EXPECT_EQ(FirstRampBreak(contents.samples), contents.samples.size());
        }
        EXPECT_LE(shortFiles, 1u);
    }

    // Engine notifications into a window of the test's thread.
    void MessageLogEngine() {
        engineControl.window = engineLog.window;
        engine->SetControl(&engineControl);
    }

    fs::path root;
    int storeCount = 0;
    testing::MessageLog engineLog;
    testing::FakeEngineControl engineControl;
    IoModule* module = nullptr;
    std::unique_ptr<BirdEngine> engine;
    std::vector<std::unique_ptr<FaultBird>> birds;
};

TEST_F(NidaqFaultsTest, ATaskThatNoLongerLoadsLeavesItsBirdOutAndTheOthersRecord) {
    WriteStore({{"wbinput_good", ""}, {"wbinput_broken", ""}});
    ASSERT_EQ(LoadModule(), 2u);
    FaultBird& good = AddBird("good", 0);
    FaultBird& broken = AddBird("broken", 1);
    // The task is damaged while the module is not loaded; at the next load it is not offered.
    WriteStore({{"wbinput_good", ""}, {"wbinput_broken", "load_fails = true"}});
    ASSERT_EQ(LoadModule(), 1u);
    MessageLogEngine();
    ASSERT_TRUE(engine->Start());
    ASSERT_TRUE(PumpFor([&] { return good.Count(BirdEvent::RecordingStopped) >= 2; }));
    engine->Stop();
    PumpPending();
    EXPECT_EQ(engineLog.Codes(EngineEventMessage()), std::vector<int32_t>{2});
    EXPECT_EQ(BirdCodes(broken), std::vector<int32_t>{0});
    EXPECT_EQ(broken.control.status.lines,
              std::vector<std::string>{"Beginning initialization sequence...\r\n"});
    EXPECT_TRUE(FilesIn(broken.temp).empty());
    ExpectWholeRampFiles(good, 1);
}

TEST_F(NidaqFaultsTest, ATaskThatDoesNotStartFailsAfterTheStartWaitAndTheOthersRecord) {
    WriteStore({{"wbinput_good", ""}, {"wbinput_stuck", "start_fails = true"}});
    ASSERT_EQ(LoadModule(), 2u);
    FaultBird& good = AddBird("good", 0);
    FaultBird& stuck = AddBird("stuck", 1);
    MessageLogEngine();
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine->Start());
    const auto waited = std::chrono::steady_clock::now() - begin;
    // The capture waits a minute for a start that never comes, then gives up.
    EXPECT_GE(waited, std::chrono::seconds(55));
    EXPECT_LT(waited, std::chrono::seconds(90));
    EXPECT_EQ(engine->State(), 1);
    ASSERT_TRUE(PumpFor([&] { return good.Count(BirdEvent::RecordingStopped) >= 2; }));
    engine->Stop();
    PumpPending();
    EXPECT_TRUE(engineLog.Codes(EngineEventMessage()).empty());
    EXPECT_NE(good.Status().find("starting input: Dev1_wbinput_good (simulated) (complete) \r\n"),
              std::string::npos)
        << good.Status();
    EXPECT_NE(stuck.Status().find("starting input: Dev1_wbinput_stuck (simulated) (*FAILED*) \r\n"),
              std::string::npos)
        << stuck.Status();
    EXPECT_NE(stuck.Status().find("---Engine Has Stopped---"), std::string::npos);
    EXPECT_EQ(stuck.Count(BirdEvent::RecordingStarted), 0);
    EXPECT_TRUE(FilesIn(stuck.completed).empty());
    ExpectWholeRampFiles(good, 1);
}

TEST_F(NidaqFaultsTest, ReadsThatFailEveryFewBlocksLoseNoSample) {
    // At the pace of a device.
    WriteStore({{"wbinput_flaky", "read_fails_every = 3", 1}});
    ASSERT_EQ(LoadModule(), 1u);
    FaultBird& b = AddBird("flaky", 0);
    ASSERT_TRUE(engine->Start());
    ASSERT_TRUE(PumpFor([&] { return b.Count(BirdEvent::RecordingStopped) >= 3; }));
    engine->Stop();
    PumpPending();
    // A failed read takes no samples, so the next read continues the signal.
    ExpectWholeRampFiles(b, 2);
    EXPECT_EQ(b.bird.Statistics().writeFailures.load(), 0u);
}

TEST_F(NidaqFaultsTest, EveryFailedReadIsCountedOnceForItsDeviceAndToldAtTheStop) {
    for (const int every : {2, 7}) {
        SCOPED_TRACE(every);
        const std::string task = "wbinput_drops" + std::to_string(every);
        WriteStore({{task, "read_fails_every = " + std::to_string(every)}});
        ASSERT_EQ(LoadModule(), 1u);
        FaultBird& b = AddBird("drops", 0);
        const int64_t failedBefore = WarblexSimReadsFailed(task.c_str());
        ASSERT_TRUE(engine->Start());
        const std::shared_ptr<const InputDeliveryCounts> counts =
            engine->Groups()[0]->DeliveryCounts();
        const std::atomic<uint64_t>& processed = b.bird.Statistics().bytesProcessed;
        ASSERT_TRUE(PumpFor([&] { return processed.load() >= 30u * 2048u * 2u; }));
        engine->Stop();
        PumpPending();
        // Read by the stand-in once the capture has ended, so that no read is still to come.
        const int64_t failed = WarblexSimReadsFailed(task.c_str()) - failedBefore;
        EXPECT_GE(failed, 30 / every);
        EXPECT_EQ(static_cast<int64_t>(counts->readsFailed.load()), failed);
        EXPECT_EQ(counts->overruns.load(), 0u);
        EXPECT_NE(b.Status().find("audio lost: " + std::to_string(failed) +
                                  " failed read(s), 0 overrun(s), "),
                  std::string::npos)
            << b.Status();
        birds.clear();
    }
}

TEST_F(NidaqFaultsTest, AHungReadIsGivenUpWithinTheBoundedStop) {
    // In real time, so that the five blocks come after the engine has started delivering.
    WriteStore({{"wbinput_hangs", "read_hangs_after = 5", 1}});
    ASSERT_EQ(LoadModule(), 1u);
    FaultBird& b = AddBird("hangs", 0);
    ASSERT_TRUE(engine->Start());
    // Five blocks of 2048 samples arrive, then nothing: a recording is open when the stop comes.
    const std::atomic<uint64_t>& processed = b.bird.Statistics().bytesProcessed;
    for (int waited = 0; waited < 1000 && processed.load() < 5u * 2048u * 2u; ++waited)
        platform::SleepMs(10);
    ASSERT_EQ(processed.load(), 5u * 2048u * 2u);
    // The capture thread goes straight from the fifth block into the sixth read; give it ample
    // time to be inside it, so that the stop meets the hung read rather than a finished one.
    platform::SleepMs(200);
    const auto begin = std::chrono::steady_clock::now();
    engine->Stop();
    const auto took = std::chrono::steady_clock::now() - begin;
    PumpPending();
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_GE(took, std::chrono::seconds(5));
    EXPECT_EQ(engine->State(), 0);
    EXPECT_NE(b.Status().find("stopping input: Dev1_wbinput_hangs (simulated)*STOPPED*\r\n"),
              std::string::npos)
        << b.Status();
    EXPECT_NE(b.Status().find("---Engine Has Stopped---"), std::string::npos);
    // The unfinished recording ends as at any stop: its song is kept, whole.
    EXPECT_EQ(processed.load(), 5u * 2048u * 2u);
    EXPECT_GE(b.Count(BirdEvent::RecordingStarted), 1);
    EXPECT_TRUE(FilesIn(b.temp).empty());
    const auto kept = FilesIn(b.completed);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadWithSndfile(kept[0]).samples.size(), 5u * 2048u);
}

TEST_F(NidaqFaultsTest, AnOutputTaskWhoseWritesFailStillCompletesItsSoundsAndTheBirdRecords) {
    WriteStore({{"wbinput_room", ""}}, "write_fails = true");
    ASSERT_EQ(LoadModule(), 1u);
    FaultBird& b = AddBird("singer", 0);
    DeviceSelection& output = b.bird.Settings().Output();
    output.SetModule(module);
    output.SetDevice(module->OutputDeviceAt(0));
    b.bird.SetStringValue(StringValueId::OutputFilePath, (root / "stimulus.wav").string());
    ASSERT_TRUE(engine->Start());
    ASSERT_NE(b.bird.OutputStream(), nullptr);
    for (int sound = 1; sound <= 2; ++sound) {
        b.bird.TriggerSound();
        ASSERT_TRUE(PumpFor([&] { return b.Count(BirdEvent::SoundCompleted) >= sound; }));
    }
    ASSERT_TRUE(PumpFor([&] { return b.Count(BirdEvent::RecordingStopped) >= 2; }));
    engine->Stop();
    PumpPending();
    EXPECT_EQ(b.Count(BirdEvent::SoundCompleted), 2);
    // Nothing reached the speaker.
    EXPECT_EQ(ReadWithSndfile(root / "played.wav").samples.size(), 0u);
    ExpectWholeRampFiles(b, 1);
}

}  // namespace
}  // namespace warblex::faults
