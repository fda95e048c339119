// The engine's start and stop with birds on the fixture IO module: audio delivered by the
// module's own threads ends in WAV files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "birds/bird.h"
#include "engine/bird_engine.h"
#include "engine/delivery_gate.h"
#include "engine/input_group.h"
#include "fake_links.h"
#include "fixture_config.h"
#include "iomodule/io_module_catalogue.h"
#include "iomodule/io_stream.h"
#include "recording/recorder.h"
#include "test_bird.h"
#include "wav_reading.h"

namespace warblex {
namespace {

namespace fs = std::filesystem;
using testing::FakeBirdControl;
using testing::FakeEngineControl;
using testing::FilesIn;
using testing::MessageLog;
using testing::PumpPending;
using testing::PumpUntil;
using testing::ReadWithSndfile;
using testing::TestBird;

// Runs a real engine with test birds on a fixture IO module and checks what comes out: event codes
// posted to message windows, status lines, open stream counts and WAV files on disk. A test calls
// LoadFixture first, because the input and output selections need the loaded module and the engine
// is built there. Then it adds birds, chooses their devices and starts the engine. Audio and
// events arrive from the module's threads, so a test pumps messages before it reads posted codes.
// The module catalogue is one instance shared by the whole process, so loading and teardown both
// empty it.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name makes the folder its own. Removing it before creating it clears files
        // left by a run that broke off before TearDown, which would otherwise upset the file
        // counts.
        root = fs::temp_directory_path() /
               ("wbengine-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
        engineControl.window = engineWindow.window;
    }
    void TearDown() override {
        // The order matters: a running engine holds streams of the module, so it must go before
        // the module is unloaded. The birds' folders are deleted last.
        engine.reset();
        IoModuleCatalogue::Instance().UnloadAll();
        fs::remove_all(root);
    }

    // Installs the good fixture module with `config` and builds the engine on it.
    void LoadFixture(const fixture::GoodModuleConfig& config = {}) {
        // The returned path is kept because FixtureProbe needs it to question this same module
        // about its streams and sounds.
        modulePath = folder.InstallGood(config);
        IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
        // Modules of an earlier load would make the count below differ from 1, and ModuleAt(0)
        // could then be the wrong one.
        catalogue.UnloadAll();
        catalogue.LoadFrom(folder.Base());
        ASSERT_EQ(catalogue.ModuleCount(), 1);
        module = catalogue.ModuleAt(0);
        engine = std::make_unique<BirdEngine>();
        engine->SetControl(&engineControl);
    }

    // Tests keep the returned reference while they add more birds. It stays valid when the vector
    // grows, because the vector moves the pointers and not the birds.
    TestBird& AddBird(const std::string& name) {
        birds.push_back(std::make_unique<TestBird>(root, name));
        return *birds.back();
    }

    // Chooses input device `deviceIndex` of the fixture and `channel` for the bird.
    void SelectInput(TestBird& b, int deviceIndex, uint16_t channel) {
        DeviceSelection& input = b.bird.Settings().Input();
        input.SetModule(module);
        input.SetDevice(module->InputDeviceAt(deviceIndex));
        // Channels count from 0, so on the stereo device 0 is the left side and 1 the right. The
        // number is not checked here; an impossible one shows up when the engine starts.
        b.bird.SetLongValue(LongValueId::InputChannel, channel);
    }
    // Takes the module's first output device, which the status lines and the probe know as
    // "Player".
    void SelectOutput(TestBird& b) {
        DeviceSelection& output = b.bird.Settings().Output();
        output.SetModule(module);
        output.SetDevice(module->OutputDeviceAt(0));
    }
    // Gives the codes posted to the engine's window since the test began, in order. The list is
    // not cleared between starts, so a second start's codes follow the first's. Pump before
    // calling it.
    std::vector<int32_t> EngineCodes() const { return engineWindow.Codes(EngineEventMessage()); }

    fs::path root;
    fixture::ModuleFolder folder;
    std::string modulePath;
    // Set by LoadFixture and owned by the catalogue; it must not be used after UnloadAll.
    IoModule* module = nullptr;
    MessageLog engineWindow;
    FakeEngineControl engineControl;
    std::vector<std::unique_ptr<TestBird>> birds;
    // Null until LoadFixture has run. As the last member it would also be destroyed before the
    // birds and the control it points to.
    std::unique_ptr<BirdEngine> engine;
};

// These are positions in the fixture's list of input devices. With monoInputs = 2 the second mono
// device follows at kMonoDevice + 1.
constexpr int32_t kStereoDevice = 0;  // "Stereo In", kind 1
constexpr int32_t kMonoDevice = 1;    // "Mono In", kind 2

TEST_F(EngineTest, StartFailuresPostTheirCodesAndLeaveNothingOpen) {
    LoadFixture();
    // No bird at all.
    EXPECT_FALSE(engine->Start());
    PumpPending();
    EXPECT_EQ(EngineCodes(), std::vector<int32_t>{0});
    EXPECT_EQ(engine->State(), 0);

    // An inactive bird takes no part and hears nothing.
    TestBird& inactive = AddBird("inactive");
    // Mode 0 has the Active bit clear, which is enough to keep the bird out of the start
    // altogether.
    inactive.bird.SetLongValue(LongValueId::Mode, 0);
    // A bird without a temporary path, not monitor-only.
    TestBird& noTemp = AddBird("notemp");
    SelectInput(noTemp, kMonoDevice, 0);
    // The device is valid, so the missing path is the sole reason for refusal. A monitor-only bird
    // would be accepted without it.
    noTemp.bird.SetStringValue(StringValueId::TempPath, "");
    // A bird whose input names no device.
    TestBird& invalid = AddBird("invalid");
    EXPECT_FALSE(engine->Start());
    PumpPending();
    // The leading 0 is from the first start. The second adds 6 for the bird without a temporary
    // path, 2 for the bird with the invalid input, and again 0 because no usable bird is left.
    EXPECT_EQ(EngineCodes(), (std::vector<int32_t>{0, 6, 2, 0}));
    EXPECT_EQ(noTemp.Codes(), std::vector<int32_t>{4});
    EXPECT_EQ(invalid.Codes(), std::vector<int32_t>{0});
    EXPECT_TRUE(inactive.Codes().empty());
    EXPECT_TRUE(inactive.control.status.lines.empty());
    // The sequence is announced before the input is checked, so even a refused bird has this one
    // line.
    EXPECT_EQ(invalid.control.status.lines,
              std::vector<std::string>{"Beginning initialization sequence...\r\n"});
    EXPECT_TRUE(engine->Groups().empty());
}

TEST_F(EngineTest, AModuleThatRefusesToOpenPostsEightAndLeavesNoStream) {
    fixture::GoodModuleConfig config;
    config.openFails = true;
    LoadFixture(config);
    TestBird& b = AddBird("robin");
    SelectInput(b, kMonoDevice, 0);
    EXPECT_FALSE(engine->Start());
    PumpPending();
    // The bird itself passes the checks, so neither 2 nor 6 appears, and no closing 0 follows as
    // it does when no usable bird is found.
    EXPECT_EQ(EngineCodes(), std::vector<int32_t>{8});
    EXPECT_TRUE(engine->Groups().empty());
    EXPECT_EQ(fixture::FixtureProbe(modulePath).OpenStreamCount(), 0);
    EXPECT_FALSE(b.bird.IsRunning());
}

TEST_F(EngineTest, OneValidBirdRunsBesideAnInvalidOne) {
    LoadFixture();
    // The invalid bird is added first, so the start has to go on past a refusal to reach the valid
    // one.
    TestBird& invalid = AddBird("invalid");
    TestBird& valid = AddBird("valid");
    SelectInput(valid, kMonoDevice, 0);
    SelectInput(invalid, kMonoDevice, 5);  // no such channel
    ASSERT_TRUE(engine->Start());
    PumpPending();
    // One usable bird is enough: the refusal is reported with 2, but the closing 0 of a start
    // without birds is absent.
    EXPECT_EQ(EngineCodes(), std::vector<int32_t>{2});
    EXPECT_EQ(invalid.Codes(), std::vector<int32_t>{0});
    EXPECT_TRUE(valid.bird.IsRunning());
    // Value 1 is the running state: 1 between start and stop, otherwise 0.
    EXPECT_EQ(engine->GetLongValue(1), 1);
    engine->Stop();
    EXPECT_EQ(engine->GetLongValue(1), 0);
}

TEST_F(EngineTest, ValuesOfTheEngine) {
    LoadFixture();
    EXPECT_EQ(engine->GetLongValue(1), 0);
    EXPECT_EQ(engine->GetLongValue(2), -1);
    EXPECT_EQ(engine->GetStringValue(4), "Warblex 4.11");
    // The answer is a single space, not an empty string.
    EXPECT_EQ(engine->GetStringValue(0), " ");
}

TEST_F(EngineTest, AMonoBirdRecordsWithTheStatusLinesOfAStartAndAStop) {
    fixture::GoodModuleConfig config;
    config.pattern = "ramp";
    // At 44100 samples a second a block of 441 frames is 10 ms of audio. The pre-buffer set below
    // has the same length, exactly one block.
    config.blockFrames = 441;
    LoadFixture(config);
    TestBird& b = AddBird("robin");
    SelectInput(b, kMonoDevice, 0);
    b.RecordShortFiles(100);
    b.bird.SetLongValue(LongValueId::PreBufferSamples, 441);

    ASSERT_TRUE(engine->Start());
    ASSERT_EQ(engine->Groups().size(), 1u);
    // A lone bird on a mono device needs no separation of sides, so its group has no splitter.
    EXPECT_EQ(engine->Groups()[0]->Splitter(), nullptr);
    // Stopping earlier could leave no recording that ended by itself, and the file checks below
    // need at least one.
    ASSERT_TRUE(PumpUntil([&] { return b.Count(BirdEvent::RecordingStopped) >= 1; }));
    engine->Stop();
    PumpPending();

    const std::string identity = b.bird.Identity();
    // The list is compared whole, so a recording may add no status line of its own. Each entry is
    // one piece of text as it was sent: "starting input: Mono In" has no line end because "
    // (complete) \r\n" follows as a separate piece.
    const std::vector<std::string> expected = {
        "Beginning initialization sequence...\r\n",
        "processing single input stream\r\n",
        identity + " - IC:0\r\n",
        "Pre-buffering set to 441 samples\r\n",
        "starting input: Mono In",
        " (complete) \r\n",
        "stopping input: Mono In",
        "*STOPPED*\r\n",
        "---Engine Has Stopped---\r\n",
    };
    EXPECT_EQ(b.control.status.lines, expected);
    EXPECT_FALSE(b.bird.IsRunning());
    EXPECT_TRUE(engine->Groups().empty());
    EXPECT_EQ(fixture::FixtureProbe(modulePath).OpenStreamCount(), 0);
    EXPECT_TRUE(FilesIn(b.temp).empty());  // nothing left open

    // The kept file holds the pre-buffer (still silent when the first block triggered), then
    // the ramp of the module's channel 0 without a break.
    auto files = FilesIn(b.completed);
    ASSERT_GE(files.size(), 1u);
    // The bird's totals agree with what is on disk.
    const BirdStatistics& totals = b.bird.Statistics();
    EXPECT_EQ(totals.filesKept.load(), files.size());
    // The totals count audio bytes alone, so the 44 bytes of WAV header are taken off each file's
    // size before comparing.
    uint64_t keptBytes = 0;
    for (const fs::path& file : files)
        keptBytes += fs::file_size(file) - 44;
    EXPECT_EQ(totals.bytesKept.load(), keptBytes);
    // Each file holds at most its pre-buffer of 441 samples beside audio that was processed.
    EXPECT_GE(totals.bytesProcessed.load() + files.size() * 882u, keptBytes);
    const auto contents = ReadWithSndfile(files.front());
    const std::vector<int16_t>& samples = contents.samples;
    EXPECT_EQ(contents.info.channels, 1);
    EXPECT_EQ(contents.info.samplerate, 44100);
    ASSERT_GE(samples.size(), 4410u);
    // Samples 0 to 440 are the silent pre-buffer and 441 is the first of the ramp, so 442 is the
    // first one with a ramp neighbour before it. The ramp wraps from 32767 to 0: (32767 + 1) %
    // 32768 = 0.
    for (size_t i = 442; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i], static_cast<int16_t>((samples[i - 1] + 1) % 32768)) << i;
    }
}

TEST_F(EngineTest, BirdsOnBothSidesOfOneStereoDeviceShareOneStream) {
    LoadFixture();
    TestBird& left = AddBird("left");
    TestBird& right = AddBird("right");
    TestBird& alsoLeft = AddBird("alsoleft");
    for (TestBird* b : {&left, &right, &alsoLeft})
        b->RecordShortFiles(100);
    SelectInput(left, kStereoDevice, 0);
    SelectInput(right, kStereoDevice, 1);
    // A second bird on the left shows that two members may take the same side, and that the group
    // is formed by device and not by channel.
    SelectInput(alsoLeft, kStereoDevice, 0);

    ASSERT_TRUE(engine->Start());
    ASSERT_EQ(engine->Groups().size(), 1u);
    const InputGroup& group = *engine->Groups()[0];
    EXPECT_EQ(group.Members().size(), 3u);
    EXPECT_NE(group.Splitter(), nullptr);
    EXPECT_EQ(fixture::FixtureProbe(modulePath).OpenStreamCount(), 1);
    ASSERT_TRUE(PumpUntil([&] {
        return left.Count(BirdEvent::RecordingStopped) >= 1 &&
               right.Count(BirdEvent::RecordingStopped) >= 1 &&
               alsoLeft.Count(BirdEvent::RecordingStopped) >= 1;
    }));
    engine->Stop();

    EXPECT_NE(left.Status().find("processing left side of stereo input"), std::string::npos);
    EXPECT_NE(right.Status().find("processing right side of stereo input"), std::string::npos);
    // Channel 0 carries the ramp, channel 1 its negation; each bird records its own side.
    struct Side {
        TestBird* bird;
        int sign;
    };
    // Multiplying by the sign turns the right side back into the rising ramp: -5 then -6 become 5
    // then 6. At the wrap -32767 becomes 32767, and the next sample must be 0.
    for (const Side& side : {Side{&left, 1}, Side{&right, -1}, Side{&alsoLeft, 1}}) {
        auto files = FilesIn(side.bird->completed);
        ASSERT_FALSE(files.empty()) << side.bird->bird.Name();
        const std::vector<int16_t> samples = ReadWithSndfile(files.front()).samples;
        // Guards against a nearly empty file, with which the loop below would pass without
        // comparing much.
        ASSERT_GT(samples.size(), 100u);
        for (size_t i = 1; i < samples.size(); ++i) {
            const int previous = side.sign * samples[i - 1];
            ASSERT_EQ(side.sign * samples[i], (previous + 1) % 32768)
                << side.bird->bird.Name() << " sample " << i;
        }
    }
}

TEST_F(EngineTest, AMonitorOnlyBirdWithoutFoldersRunsAndWritesNothing) {
    LoadFixture();
    TestBird& b = AddBird("monitor");
    SelectInput(b, kMonoDevice, 0);
    b.RecordShortFiles(50);
    // Setting the mode replaces all its bits, so Active has to be given again beside MonitorOnly.
    b.bird.SetLongValue(LongValueId::Mode, BirdMode::Active | BirdMode::MonitorOnly);
    b.bird.SetStringValue(StringValueId::TempPath, "");
    ASSERT_TRUE(engine->Start());
    // The recording events are posted even though no file is written, so they show that audio
    // really went through the bird.
    ASSERT_TRUE(PumpUntil([&] { return b.Count(BirdEvent::RecordingStopped) >= 1; }));
    engine->Stop();
    EXPECT_TRUE(FilesIn(b.temp).empty());
    EXPECT_TRUE(FilesIn(b.completed).empty());
}

TEST_F(EngineTest, TriggerSoundCompletesAtOnceWithoutOutputAndLaterWithOne) {
    LoadFixture();
    TestBird& silent = AddBird("silent");
    TestBird& singer = AddBird("singer");
    SelectInput(silent, kMonoDevice, 0);
    SelectInput(singer, kStereoDevice, 0);
    SelectOutput(singer);
    ASSERT_TRUE(engine->Start());
    EXPECT_EQ(silent.bird.OutputStream(), nullptr);
    ASSERT_NE(singer.bird.OutputStream(), nullptr);
    EXPECT_NE(singer.Status().find("starting output: Player (complete)\r\n"), std::string::npos);

    // Without an output stream there is nothing to wait for: the completion is already posted when
    // the call returns, and one pump finds it.
    silent.bird.TriggerSound();
    PumpPending();
    EXPECT_EQ(silent.Count(BirdEvent::SoundCompleted), 1);

    singer.bird.TriggerSound();
    PumpPending();
    // Here the completion depends on the module finishing the sound on its own thread, so the test
    // has to wait. The probe then confirms that the module played it once.
    ASSERT_TRUE(PumpUntil([&] { return singer.Count(BirdEvent::SoundCompleted) == 1; }));
    EXPECT_EQ(fixture::FixtureProbe(modulePath).SoundsCompleted("Player"), 1);
    engine->Stop();
    EXPECT_EQ(singer.bird.OutputStream(), nullptr);
    EXPECT_NE(singer.Status().find("stopping output: Player*STOPPED*\r\n"), std::string::npos);
}

TEST_F(EngineTest, ACallbackAfterTheGateClosedChangesNothing) {
    LoadFixture();
    TestBird& b = AddBird("robin");
    SelectInput(b, kMonoDevice, 0);
    b.RecordShortFiles(50);
    ASSERT_TRUE(engine->Start());
    // The head of the group's chain is what the module hands back with each block, so the test can
    // call the callback just as the module would.
    ProcessingElement* head = engine->Groups()[0]->Head();
    deliveryEnabled.store(0);
    // Wait until the module's own blocks can no longer be inside the chain, then knock on it.
    platform::SleepMs(50);
    // Messages posted before the gate closed must be taken in before the snapshot, or they would
    // look like effects of the late callbacks.
    PumpPending();
    const auto before = b.Codes();
    // Loud samples, so that silence cannot be the reason why nothing happens. The callback takes
    // the length in bytes: 4410 samples are 8820 bytes.
    std::vector<int16_t> loud(4410, 30000);
    InputGroup::InputBlockCallback(head, loud.data(), static_cast<int32_t>(loud.size() * 2));
    InputGroup::OutputEventCallback(&b.bird, IoEventPlaybackDone);
    PumpPending();
    EXPECT_EQ(b.Codes(), before);
    // A recording may have begun between the start and the closing of the gate, so a file in the
    // temporary folder is allowed if its start was reported.
    EXPECT_TRUE(FilesIn(b.temp).empty() || b.Count(BirdEvent::RecordingStarted) > 0);
    engine->Stop();
}

TEST_F(EngineTest, TheModulesReportsOfLostAudioAreCountedPerDeviceAndToldAtTheStop) {
    struct Case {
        std::vector<int32_t> events;  // as the module reports them on the input stream
        uint64_t readsFailed;
        uint64_t overruns;
        const char* told;  // the start of the status line at the stop; "" for none
    };
    const Case cases[] = {
        {{}, 0, 0, ""},
        {{IoEventInputReadFailed, IoEventInputOverrun, IoEventInputReadFailed},
         2,
         1,
         "audio lost: 2 failed read(s), 1 overrun(s), "},
        // Codes that are no report of lost audio change nothing.
        {{IoEventPlaybackDone, 0, IoEventInputOverrun},
         0,
         1,
         "audio lost: 0 failed read(s), 1 overrun(s), "},
    };
    LoadFixture();
    for (const Case& c : cases) {
        TestBird& b = AddBird("robin");
        SelectInput(b, kMonoDevice, 0);
        ASSERT_TRUE(engine->Start());
        InputGroup& group = *engine->Groups()[0];
        // The group is gone after the stop, while the counts are read later; the shared pointer
        // keeps them alive. They belong to one run: the third case expects 1 overrun although the
        // second already reported one.
        const std::shared_ptr<const InputDeliveryCounts> counts = group.DeliveryCounts();
        for (const int32_t event : c.events)
            InputGroup::InputEventCallback(&group, event);
        engine->Stop();
        PumpPending();
        EXPECT_EQ(counts->readsFailed.load(), c.readsFailed);
        EXPECT_EQ(counts->overruns.load(), c.overruns);
        const std::string status = b.Status();
        const size_t told = status.find("audio lost: ");
        if (*c.told == '\0') {
            EXPECT_EQ(told, std::string::npos) << status;
        } else {
            EXPECT_NE(status.find(c.told), std::string::npos) << status;
            // Before the last line of the stop.
            EXPECT_LT(told, status.find("---Engine Has Stopped---")) << status;
        }
        // Done after the stop, so no running bird is destroyed. The next case then starts with a
        // single new "robin" whose status is empty.
        birds.clear();
    }
}

TEST_F(EngineTest, ASlaveOnAnotherDeviceRecordsWithItsMaster) {
    fixture::GoodModuleConfig config;
    config.monoInputs = 2;
    LoadFixture(config);
    TestBird& master = AddBird("master");
    TestBird& slave = AddBird("slave");
    SelectInput(master, kMonoDevice, 0);
    SelectInput(slave, kMonoDevice + 1, 0);
    master.RecordShortFiles(100);
    slave.bird.SetLongValue(LongValueId::HighPassFilter, 0);
    slave.bird.SetLongValue(LongValueId::Mode, BirdMode::Active | BirdMode::Slave);
    // The slave finds its master by identity, not by device or group, which is why the two can sit
    // in separate groups.
    slave.bird.SetStringValue(StringValueId::MasterIdentity, master.bird.Identity());

    ASSERT_TRUE(engine->Start());
    EXPECT_EQ(engine->Groups().size(), 2u);
    // Waiting for the slave is enough, as its recording follows the master's.
    ASSERT_TRUE(PumpUntil([&] { return slave.Count(BirdEvent::RecordingStopped) >= 1; }));
    engine->Stop();
    PumpPending();
    EXPECT_GE(slave.Count(BirdEvent::RecordingStarted), 1);
    auto masterFiles = FilesIn(master.completed);
    auto slaveFiles = FilesIn(slave.completed);
    ASSERT_FALSE(slaveFiles.empty());
    ASSERT_FALSE(masterFiles.empty());
    // The slave's file shares its master's base name.
    const std::string masterName = masterFiles.front().filename().string();
    const std::string slaveName = slaveFiles.front().filename().string();
    // The file names begin with the bird's name, so 6 characters are cut from the one and 5 from
    // the other before the rest is compared.
    EXPECT_EQ(masterName.substr(std::string("master").size()),
              slaveName.substr(std::string("slave").size()));
}

TEST_F(EngineTest, StartingAndStoppingTwiceDoNothingMore) {
    LoadFixture();
    TestBird& b = AddBird("robin");
    SelectInput(b, kMonoDevice, 0);
    engine->Stop();  // stopped: nothing
    ASSERT_TRUE(engine->Start());
    // A second start reports success but must build no further group and open no further stream,
    // as the two counts below show.
    ASSERT_TRUE(engine->Start());
    EXPECT_EQ(engine->Groups().size(), 1u);
    EXPECT_EQ(fixture::FixtureProbe(modulePath).OpenStreamCount(), 1);
    engine->Stop();
    engine->Stop();
    EXPECT_EQ(fixture::FixtureProbe(modulePath).OpenStreamCount(), 0);
}

TEST_F(EngineTest, ABirdDestroyedWhileRunningLeavesTheOthersRunning) {
    LoadFixture();
    // The bird that leaves shares the stereo device with one bird; another bird records on
    // the mono device all the while, in a group of its own.
    TestBird& stays = AddBird("stays");
    SelectInput(stays, kStereoDevice, 0);
    TestBird& apart = AddBird("apart");
    SelectInput(apart, kMonoDevice, 0);
    // Long enough that this recording cannot end by itself during the test; a stop event would
    // therefore mean that it was disturbed.
    apart.RecordShortFiles(60000);
    // Held outside the birds vector so that the test can destroy it while the engine runs.
    auto leaving = std::make_unique<TestBird>(root, "leaving");
    SelectInput(*leaving, kStereoDevice, 1);
    ASSERT_TRUE(engine->Start());
    ASSERT_EQ(engine->Groups().size(), 2u);
    const InputGroup* apartGroup = nullptr;
    for (const auto& group : engine->Groups()) {
        if (group->HasMember(&apart.bird))
            apartGroup = group.get();
    }
    ASSERT_NE(apartGroup, nullptr);
    // A recording must already be open before the other bird leaves, or there would be nothing
    // that could be interrupted.
    ASSERT_TRUE(testing::PumpUntil([&] { return apart.Count(BirdEvent::RecordingStarted) == 1; }));

    leaving.reset();
    ASSERT_EQ(engine->State(), 1);
    ASSERT_EQ(engine->Groups().size(), 2u);
    bool staysAlone = false;
    // The order of the groups is not relied on, so both are searched for the one whose sole member
    // is the bird that stayed.
    for (const auto& group : engine->Groups())
        staysAlone = staysAlone || group->Members() == std::vector<Bird*>{&stays.bird};
    EXPECT_TRUE(staysAlone);
    EXPECT_TRUE(stays.bird.IsRunning());
    // The other group went on untouched: same group, the same recording still open.
    EXPECT_TRUE(engine->Groups()[0].get() == apartGroup || engine->Groups()[1].get() == apartGroup);
    // Takes in events still waiting, since an unread stop event would let the next check pass
    // wrongly.
    PumpPending();
    EXPECT_EQ(apart.Count(BirdEvent::RecordingStopped), 0);
    engine->Stop();
    PumpPending();
    // The single file is the recording that the engine's stop ended; two would mean it had been
    // split when the bird left.
    EXPECT_EQ(FilesIn(apart.completed).size(), 1u);
}

TEST_F(EngineTest, AStartThatFailsPartWayLeavesNoBirdHoldingAStream) {
    fixture::GoodModuleConfig config;
    config.openFailsFrom = 2;  // the first group opens, the second does not
    LoadFixture(config);
    TestBird& first = AddBird("first");
    SelectInput(first, kMonoDevice, 0);
    TestBird& second = AddBird("second");
    SelectInput(second, kStereoDevice, 0);
    EXPECT_FALSE(engine->Start());
    PumpPending();
    // The failure is reported once for the whole start, not once for each bird.
    EXPECT_EQ(EngineCodes(), std::vector<int32_t>{8});
    EXPECT_TRUE(engine->Groups().empty());
    for (TestBird* b : {&first, &second}) {
        EXPECT_FALSE(b->bird.IsRunning());
        // Reaches the stream while the bird holds one; after a failed start it must not.
        b->bird.SetFloatValue(FloatValueId::InputGain, 2.0f);
    }
    // The first group's stream did open, so 0 here means that the failed start closed it again.
    EXPECT_EQ(fixture::FixtureProbe(modulePath).OpenStreamCount(), 0);
}

TEST_F(EngineTest, ManyStartsAndStopsLeaveNoStreamOpen) {
    fixture::GoodModuleConfig config;
    config.monoInputs = 2;
    LoadFixture(config);
    TestBird& a = AddBird("a");
    TestBird& b = AddBird("b");
    TestBird& c = AddBird("c");
    SelectInput(a, kStereoDevice, 0);
    SelectInput(b, kStereoDevice, 1);
    SelectInput(c, kMonoDevice, 0);
    SelectOutput(c);
    for (TestBird* t : {&a, &b, &c})
        t->RecordShortFiles(20);
    fixture::FixtureProbe probe(modulePath);
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_TRUE(engine->Start()) << cycle;
        // Three streams for three birds: a and b share the stereo input, while c has its mono
        // input and its output.
        ASSERT_EQ(probe.OpenStreamCount(), 3) << cycle;
        engine->Stop();
        ASSERT_EQ(probe.OpenStreamCount(), 0) << cycle;
        // Pumping in each cycle keeps the posted messages of 100 runs from piling up in the queue.
        PumpPending();
    }
    // Stops fall at arbitrary points of a recording, and even then no temporary file may remain.
    EXPECT_TRUE(FilesIn(a.temp).empty());
    EXPECT_TRUE(FilesIn(c.temp).empty());
}

}  // namespace
}  // namespace warblex
