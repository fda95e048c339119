// Birds recorded by the engine through the staged wb_alsa and wb_jack modules: from ALSA PCMs
// of a private configuration (ALSA's file plugin, and a test plugin that reads a raw file when
// told to and can be unplugged) and from a JACK server of the test's own, which goes away in
// the middle of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "alsa_config.h"
#include "birds/bird.h"
#include "engine/bird_engine.h"
#include "engine/input_group.h"
#include "fake_links.h"
#include "iomodule/io_module_catalogue.h"
#include "jack_server.h"
#include "module_named.h"
#include "test_bird.h"
#include "test_support.h"
#include "wav_reading.h"

namespace warblex {
namespace {

namespace fs = std::filesystem;
using testing::PumpPending;

// Pumps the test's queue until `done` holds; false after 30 s even while messages keep coming.
template <typename Done>
bool PumpFor(Done done) {
    for (int round = 0; round < 3000 && !done(); ++round) {
        platform::WaitMessage(10);
        PumpPending();
    }
    return done();
}

class AudioModulesEngineTest : public ::testing::Test {
  protected:
    void TearDown() override {
        engine.reset();
        IoModuleCatalogue::Instance().UnloadAll();
    }
    // Loads the staged modules (after the test has set up ALSA's configuration and the JACK
    // server they will find) and builds the engine on them.
    void LoadModules() {
        IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
        catalogue.UnloadAll();
        catalogue.LoadFrom(WARBLEX_STAGE_LIB);
        alsa = testing::ModuleNamed(catalogue, "ALSA IO Module");
        jack = testing::ModuleNamed(catalogue, "JACK IO Module");
        ASSERT_NE(alsa, nullptr);
        ASSERT_NE(jack, nullptr);
        engine = std::make_unique<BirdEngine>();
        engineWindow = std::make_unique<testing::MessageLog>();
        engineControl.window = engineWindow->window;
        engine->SetControl(&engineControl);
    }
    static void SelectInput(testing::TestBird& b, IoModule* module, const std::string& device,
                            uint16_t channel) {
        DeviceSelection& input = b.bird.Settings().Input();
        input.SetModule(module);
        IoDevice* found = nullptr;
        for (int32_t i = 0; i < module->InputDeviceCount(); ++i) {
            if (module->InputDeviceAt(i)->Name() == device)
                found = module->InputDeviceAt(i);
        }
        ASSERT_NE(found, nullptr) << device;
        input.SetDevice(found);
        b.bird.SetLongValue(LongValueId::InputChannel, channel);
    }
    // After `lost`'s input went away: its notifications arrive (once each), its recording is
    // ended, `other` records on, and the engine's report gives `lost` alone the status line.
    void ExpectInputLostAndOtherRunsOn(testing::TestBird& lost, testing::TestBird& other,
                                       const std::string& device) {
        ASSERT_TRUE(PumpFor([&] {
            return lost.Count(BirdEvent::InputLost) == 1 &&
                   EngineCount(EngineEvent::InputLost) == 1 &&
                   lost.Count(BirdEvent::RecordingStopped) == 1;
        }));
        const uint64_t otherBytes = other.bird.Statistics().bytesProcessed.load();
        ASSERT_TRUE(
            PumpFor([&] { return other.bird.Statistics().bytesProcessed.load() > otherBytes; }));
        engine->ReportInputEvents();
        EXPECT_NE(lost.Status().find("input lost: " + device + " (*ENDED*)"), std::string::npos)
            << lost.Status();
        EXPECT_EQ(other.Status().find("input lost"), std::string::npos);
        EXPECT_EQ(lost.Count(BirdEvent::InputLost), 1);
    }
    int EngineCount(EngineEvent code) const {
        const std::vector<int32_t> codes = engineWindow->Codes(EngineEventMessage());
        return static_cast<int>(std::count(codes.begin(), codes.end(), static_cast<int32_t>(code)));
    }

    nidaqtest::ScratchFolder folder;
    fs::path root{folder.Path()};
    IoModule* alsa = nullptr;
    IoModule* jack = nullptr;
    std::unique_ptr<testing::MessageLog> engineWindow;
    testing::FakeEngineControl engineControl;
    std::unique_ptr<BirdEngine> engine;
};

// One second of silence, half a second of loud samples, three of silence: a recording that
// starts with the burst and ends half a second after it.
std::vector<int16_t> BurstBetweenSilences(unsigned seed) {
    std::vector<int16_t> samples(44100, 0);
    for (unsigned i = 0; i < 22050; ++i)
        samples.push_back(static_cast<int16_t>(((i + seed) * 7919u) % 40000u) - 20000);
    samples.resize(samples.size() + 3 * 44100, 0);
    return samples;
}

void RecordBursts(testing::TestBird& b) {
    b.bird.SetLongValue(LongValueId::PeakThreshold, 8000);
    b.bird.SetLongValue(LongValueId::PeakComparator, 1);
    b.bird.SetLongValue(LongValueId::PeakRecordDuration, 500);
    b.bird.SetLongValue(LongValueId::RecordingCutOff, 10000);
    b.bird.SetLongValue(LongValueId::PreBufferSamples, 4410);
    b.bird.SetLongValue(LongValueId::HighPassFilter, 0);
}

// A kept recording's samples are a stretch of the raw file, byte for byte, covering the burst.
TEST_F(AudioModulesEngineTest, AKeptRecordingHoldsItsPartOfTheRawFileByteForByte) {
    const struct {
        const char* device;
        unsigned channels;
    } rows[] = {{"mic", 1}, {"pair", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.device);
        std::vector<std::vector<int16_t>> sides;
        for (unsigned c = 0; c < row.channels; ++c)
            sides.push_back(BurstBetweenSilences(c * 1000));
        std::vector<int16_t> frames;
        for (size_t f = 0; f < sides[0].size(); ++f) {
            for (unsigned c = 0; c < row.channels; ++c)
                frames.push_back(sides[c][f]);
        }
        // A folder per row: ALSA reads a configuration file again only when its name or its
        // time stamp changed.
        const fs::path rowRoot = root / row.device;
        fs::create_directories(rowRoot);
        const std::string raw = (rowRoot / "in.raw").string();
        alsatest::WriteRawSamples(raw, frames);
        alsatest::AlsaConfig(rowRoot.string() + "/")
            .Unpluggable(row.device, row.channels, raw)
            .Install();
        LoadModules();
        std::vector<std::unique_ptr<testing::TestBird>> birds;
        for (unsigned c = 0; c < row.channels; ++c) {
            birds.push_back(std::make_unique<testing::TestBird>(
                root, std::string(row.device) + "-" + std::to_string(c)));
            RecordBursts(*birds.back());
            SelectInput(*birds.back(), alsa, row.device, static_cast<uint16_t>(c));
        }
        ASSERT_TRUE(engine->Start());
        // A PCM that gives its frames as fast as they are read would give the whole file
        // before the engine lets blocks through to the birds; this one waits to be told.
        alsatest::LetFramesCome(raw);
        ASSERT_TRUE(PumpFor([&] {
            return std::all_of(birds.begin(), birds.end(), [](const auto& b) {
                return b->Count(BirdEvent::RecordingStopped) >= 1;
            });
        }));
        engine->Stop();
        PumpPending();
        for (unsigned c = 0; c < row.channels; ++c) {
            const std::vector<fs::path> files = testing::FilesIn(birds[c]->completed);
            ASSERT_EQ(files.size(), 1u) << "side " << c;
            const std::vector<int16_t> kept = testing::ReadWithSndfile(files.front()).samples;
            const auto at = std::search(sides[c].begin(), sides[c].end(), kept.begin(), kept.end());
            ASSERT_NE(at, sides[c].end()) << "side " << c << ": not a stretch of the file";
            const size_t start = static_cast<size_t>(at - sides[c].begin());
            EXPECT_LE(start, 44100u - 4410u + 2048u);
            EXPECT_GE(start + kept.size(), 44100u + 22050u);
        }
        birds.clear();
        engine.reset();
        IoModuleCatalogue::Instance().UnloadAll();
    }
}

// The JACK server goes away while both birds record: the JACK bird's recording is kept with
// every block that came, its stream ends with a notification and a status line, and the ALSA
// bird records on.
TEST_F(AudioModulesEngineTest, AJackServerThatGoesAwayEndsItsBirdAndTheOtherBirdRunsOn) {
    jacktest::JackServer server;
    if (!server.Running())
        GTEST_SKIP() << "no JACK server could be started here: " << server.Problem();
    std::vector<int16_t> ramp(30000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(10000 + i);
    jacktest::TestClient source("bird-source", jacktest::TestClient::Role::Source, ramp);
    ASSERT_TRUE(source.Open()) << "JACK status " << source.OpenStatus();
    const std::string raw = (root / "mic.raw").string();
    alsatest::WriteRawSamples(raw, BurstBetweenSilences(0));
    alsatest::AlsaConfig(root.string() + "/").Capture("mic", 1, raw).Install();
    LoadModules();

    testing::TestBird jackBird(root, "jackbird");
    testing::TestBird alsaBird(root, "alsabird");
    jackBird.bird.SetLongValue(LongValueId::PeakThreshold, 8000);
    jackBird.bird.SetLongValue(LongValueId::PeakComparator, 1);
    jackBird.bird.SetLongValue(LongValueId::RecordingCutOff, 600000);
    jackBird.bird.SetLongValue(LongValueId::HighPassFilter, 0);
    alsaBird.RecordShortFiles(50);
    SelectInput(jackBird, jack, source.PortName(), 0);
    SelectInput(alsaBird, alsa, "mic", 0);
    ASSERT_TRUE(engine->Start());
    ASSERT_TRUE(PumpFor([&] {
        return jackBird.bird.Statistics().bytesProcessed.load() >= 4 * 4096 &&
               jackBird.Count(BirdEvent::RecordingStarted) >= 1;
    }));

    server.Kill();
    ExpectInputLostAndOtherRunsOn(jackBird, alsaBird, source.PortName());
    const uint64_t jackBytes = jackBird.bird.Statistics().bytesProcessed.load();
    uint64_t jackOverruns = 0;
    for (const auto& group : engine->Groups()) {
        if (group->HasMember(&jackBird.bird))
            jackOverruns = group->DeliveryCounts()->overruns.load();
    }
    engine->Stop();
    PumpPending();

    // The kept file holds every sample the bird received, in order, without a gap.
    const std::vector<fs::path> files = testing::FilesIn(jackBird.completed);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<int16_t> kept = testing::ReadWithSndfile(files.front()).samples;
    EXPECT_EQ(kept.size() * 2, jackBytes);
    ASSERT_FALSE(kept.empty());
    // Without a gap, unless the stream said that samples were lost (a busy machine).
    if (jackOverruns == 0) {
        EXPECT_EQ(jacktest::FirstBreakInLoop(kept, ramp), kept.size());
    }
}

// A sound card that overruns once, then is pulled out during a recording (its file removed
// while it waits for audio): the overrun is counted and told, the recording is kept with every
// frame the card gave, to the end of the file, and the bird on the other card records on.
TEST_F(AudioModulesEngineTest, AnUnpluggedCardEndsItsBirdWithTheWholeRecordingAndTheOtherRunsOn) {
    std::vector<int16_t> usb(8820, 0);
    for (unsigned i = 0; i < 44100 + 904; ++i)
        usb.push_back(static_cast<int16_t>((i * 7919u) % 40000u) - 20000);
    const std::string usbRaw = (root / "usb.raw").string();
    const std::string micRaw = (root / "mic.raw").string();
    alsatest::WriteRawSamples(usbRaw, usb);
    alsatest::WriteRawSamples(micRaw, BurstBetweenSilences(0));
    alsatest::AlsaConfig(root.string() + "/")
        .Unpluggable("usbmic", 1, usbRaw, 20000)
        .Capture("mic", 1, micRaw)
        .Install();
    LoadModules();
    testing::TestBird usbBird(root, "usbbird");
    testing::TestBird micBird(root, "micbird");
    RecordBursts(usbBird);
    micBird.RecordShortFiles(50);
    SelectInput(usbBird, alsa, "usbmic", 0);
    SelectInput(micBird, alsa, "mic", 0);
    ASSERT_TRUE(engine->Start());
    // The card's frames come once the engine lets blocks through to the birds.
    alsatest::LetFramesCome(usbRaw);
    // Every whole block of the file has arrived; the card holds the rest of the last one.
    const uint64_t wholeBlocksBytes = usb.size() / 2048 * 2048 * 2;
    ASSERT_TRUE(PumpFor([&] {
        return usbBird.bird.Statistics().bytesProcessed.load() == wholeBlocksBytes &&
               usbBird.Count(BirdEvent::RecordingStarted) == 1;
    })) << usbBird.bird.Statistics().bytesProcessed.load()
        << " of " << wholeBlocksBytes << ", " << usbBird.Count(BirdEvent::RecordingStarted)
        << " started";

    ASSERT_TRUE(alsatest::WaitUntilDrained(usbRaw));
    std::filesystem::remove(usbRaw);
    ExpectInputLostAndOtherRunsOn(usbBird, micBird, "usbmic");
    engine->Stop();
    PumpPending();
    // The stop tells the bird of the overrun.
    EXPECT_NE(usbBird.Status().find("audio lost: 0 failed read(s), 1 overrun(s)"),
              std::string::npos)
        << usbBird.Status();
    EXPECT_EQ(micBird.Status().find("audio lost:"), std::string::npos) << micBird.Status();

    const std::vector<fs::path> files = testing::FilesIn(usbBird.completed);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<int16_t> kept = testing::ReadWithSndfile(files.front()).samples;
    ASSERT_LE(kept.size(), usb.size());
    // The recording ends exactly where the card's frames ended.
    EXPECT_TRUE(
        std::equal(kept.begin(), kept.end(), usb.end() - static_cast<std::ptrdiff_t>(kept.size())));
    EXPECT_GE(kept.size(), 44100u + 904u);
}

}  // namespace
}  // namespace warblex
