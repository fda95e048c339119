// 64 birds on 8 fast-clock tasks of the stand-in runtime, recorded through the staged wb_Nidaq
// module for a minute: every sample the runtime handed out is accounted for at the engine's
// input groups and at every bird's recorder, and the process ends the run holding what it held
// before.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "daqmx/warblex_sim.h"
#include "engine/bird_engine.h"
#include "iomodule/io_device.h"
#include "iomodule/io_module_catalogue.h"
#include "module_named.h"
#include "platform/environment.h"
#include "process_gauge.h"
#include "soak_bird.h"

namespace warblex {
namespace {

namespace fs = std::filesystem;
using soak::ProcessGauge;
using soak::SoakBird;

constexpr int kTasks = 8;
constexpr int kChannelsPerTask = 8;
// The module reads this many samples per channel at a time and delivers each read as one block.
constexpr int64_t kSamplesPerBlock = 2048;
// Memory may move a little with the allocator's bookkeeping and the file system's; a leak per
// block or per recording over a minute of them goes far beyond this.
constexpr int64_t kMemorySlackKiB = 8192;

std::string TaskName(int task) {
    return "wbinput_s" + std::to_string(task);
}

// Eight devices with one input task each. Most channels carry loud songs (kept recordings);
// one per task a faint song that only grazes the threshold, and one noise below it, so that
// recordings are both kept and discarded and some birds wait all along.
std::string StoreText() {
    std::string text;
    for (int t = 0; t < kTasks; ++t)
        text += "[[device]]\nname = \"D" + std::to_string(t) + "\"\nsimulated = true\n\n";
    for (int t = 0; t < kTasks; ++t) {
        text += "[[task]]\nname = \"" + TaskName(t) +
                "\"\nclock = \"fast\"\noffset = " + std::to_string(t * 1000003) + "\nchannels = [";
        for (int c = 0; c < kChannelsPerTask; ++c)
            text += std::string(c ? ", " : "") + "\"D" + std::to_string(t) + "_ai" +
                    std::to_string(c) + "\"";
        text += "]\n";
        for (int c = 0; c < kChannelsPerTask; ++c) {
            const int seed = t * kChannelsPerTask + c;
            if (c == kChannelsPerTask - 1) {
                text += "  [[task.source]]\n  kind = \"noise\"\n  amplitude = 1500\n  seed = " +
                        std::to_string(seed) + "\n";
            } else {
                const int amplitude = c == kChannelsPerTask - 2 ? 4200 : 20000;
                text +=
                    "  [[task.source]]\n  kind = \"song\"\n  songs_per_minute = 12\n"
                    "  amplitude = " +
                    std::to_string(amplitude) + "\n  seed = " + std::to_string(seed) + "\n";
            }
        }
        text += "\n";
    }
    return text;
}

// Settings a user would choose for song birds: a clear threshold, a second of silence ends a
// recording, a few hundred peaks keep it, at most half a minute per file, a quarter of a second
// before the first peak, and the high-pass filter on.
void UseSongSettings(Bird& bird) {
    bird.SetLongValue(LongValueId::PeakThreshold, 4000);
    bird.SetLongValue(LongValueId::PeakRecordDuration, 1000);
    bird.SetLongValue(LongValueId::PeakComparator, 300);
    bird.SetLongValue(LongValueId::RecordingCutOff, 30000);
    bird.SetLongValue(LongValueId::PreBufferSamples, 11025);
    bird.SetLongValue(LongValueId::HighPassFilter, 1);
}

class NidaqSoakTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / soak::UniqueName("wbsoak-nidaq");
        fs::remove_all(root);
        fs::create_directories(root);
        std::ofstream(root / "store.toml") << StoreText();
        ASSERT_TRUE(platform::SetEnvironmentVariable("WARBLEX_DAQMX_STORE",
                                                     (root / "store.toml").string()));
        IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
        catalogue.UnloadAll();
        catalogue.LoadFrom(WARBLEX_STAGE_LIB);
        module = testing::ModuleNamed(catalogue, "Nidaq IO Module");
        ASSERT_NE(module, nullptr);
        ASSERT_EQ(module->InputDeviceCount(), kTasks);
        engine = std::make_unique<BirdEngine>();
    }
    void TearDown() override {
        engine.reset();
        birds.clear();
        IoModuleCatalogue::Instance().UnloadAll();
        fs::remove_all(root);
    }

    // The module's input device for `task` (devices are named after their device and task).
    IoDevice* DeviceOf(int task) const {
        for (int32_t i = 0; i < module->InputDeviceCount(); ++i) {
            IoDevice* device = module->InputDeviceAt(i);
            if (std::string(device->Info().name).find(TaskName(task)) != std::string::npos)
                return device;
        }
        return nullptr;
    }

    fs::path root;
    IoModule* module = nullptr;
    std::unique_ptr<BirdEngine> engine;
    std::vector<std::unique_ptr<SoakBird>> birds;
};

// What one run counted on every side, bird by bird in bird order.
struct RunCounts {
    std::vector<int64_t> samplesRead;  // per task
    std::vector<std::shared_ptr<const InputDeliveryCounts>> groups;
    std::vector<uint64_t> bytesRecorded;
    int64_t keptFilesRemoved = 0;
};

TEST_F(NidaqSoakTest, SixtyFourBirdsOnEightTasksLoseNoBlockAndLeaveNothingBehind) {
    const soak::SoakBudget budget = soak::SoakBudget::FromEnvironment();
    for (int t = 0; t < kTasks; ++t) {
        IoDevice* device = DeviceOf(t);
        ASSERT_NE(device, nullptr) << TaskName(t);
        for (int c = 0; c < kChannelsPerTask; ++c) {
            birds.push_back(std::make_unique<SoakBird>(
                root, "b" + std::to_string(t) + "_" + std::to_string(c)));
            Bird& bird = birds.back()->bird;
            UseSongSettings(bird);
            DeviceSelection& input = bird.Settings().Input();
            input.SetModule(module);
            input.SetDevice(device);
            bird.SetLongValue(LongValueId::InputChannel, static_cast<int32_t>(c));
        }
    }
    // Runs the engine for `seconds` and counts what went where.
    auto run = [&](int seconds, RunCounts& counts) {
        std::vector<int64_t> samplesBefore(kTasks);
        for (int t = 0; t < kTasks; ++t)
            samplesBefore[t] = WarblexSimSamplesRead(TaskName(t).c_str());
        std::vector<uint64_t> bytesBefore;
        for (const auto& b : birds)
            bytesBefore.push_back(b->BytesProcessed());
        ASSERT_TRUE(engine->Start());
        ASSERT_EQ(engine->Groups().size(), birds.size());  // one channel per stream
        for (const auto& b : birds) {
            const InputGroup* group = soak::GroupOf(engine->Groups(), b->bird);
            ASSERT_NE(group, nullptr);
            counts.groups.push_back(group->DeliveryCounts());
        }
        // Kept recordings are taken away as they arrive, as a user's archiving would, so that
        // the run needs little disk however fast the clock runs.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            for (const auto& b : birds)
                counts.keptFilesRemoved += soak::RemoveFilesOf(b->completed);
        }
        engine->Stop();
        for (const auto& b : birds)
            counts.keptFilesRemoved += soak::RemoveFilesOf(b->completed);
        for (int t = 0; t < kTasks; ++t)
            counts.samplesRead.push_back(WarblexSimSamplesRead(TaskName(t).c_str()) -
                                         samplesBefore[t]);
        for (size_t i = 0; i < birds.size(); ++i)
            counts.bytesRecorded.push_back(birds[i]->BytesProcessed() - bytesBefore[i]);
    };

    // A first short run brings every buffer and cache of the process to its working size.
    RunCounts warmUp;
    ASSERT_NO_FATAL_FAILURE(run(1, warmUp));
    uint64_t keptBefore = 0, discardedBefore = 0;
    for (const auto& b : birds) {
        keptBefore += b->bird.Statistics().filesKept.load();
        discardedBefore += b->bird.Statistics().filesDiscarded.load();
    }
    EXPECT_EQ(static_cast<int64_t>(keptBefore), warmUp.keptFilesRemoved);
    const ProcessGauge before = ProcessGauge::Now();
    RunCounts counts;
    ASSERT_NO_FATAL_FAILURE(run(budget.seconds, counts));
    const ProcessGauge after = ProcessGauge::Now();

    int64_t moduleBlocks = 0, receivedBlocks = 0, droppedBlocks = 0, recorderBlocks = 0;
    uint64_t kept = 0, discarded = 0;
    for (int t = 0; t < kTasks; ++t) {
        const int64_t samplesRead = counts.samplesRead[t];
        ASSERT_EQ(samplesRead % kSamplesPerBlock, 0) << TaskName(t);
        const int64_t taskBlocks = samplesRead / kSamplesPerBlock;
        EXPECT_GT(taskBlocks, 0) << TaskName(t);
        for (int c = 0; c < kChannelsPerTask; ++c) {
            const size_t i = static_cast<size_t>(t * kChannelsPerTask + c);
            const SoakBird& b = *birds[i];
            // Each read of the task is one block for every channel's stream.
            const auto received = static_cast<int64_t>(counts.groups[i]->blocksReceived.load());
            const auto dropped = static_cast<int64_t>(counts.groups[i]->blocksDropped.load());
            EXPECT_EQ(received, taskBlocks) << b.bird.Name();
            const uint64_t recorded = counts.bytesRecorded[i];
            EXPECT_EQ(recorded % (kSamplesPerBlock * 2), 0u) << b.bird.Name();
            EXPECT_EQ(static_cast<int64_t>(recorded / (kSamplesPerBlock * 2)), received - dropped)
                << b.bird.Name();
            EXPECT_TRUE(fs::is_empty(b.temp)) << b.bird.Name();
            moduleBlocks += taskBlocks;
            receivedBlocks += received;
            droppedBlocks += dropped;
            recorderBlocks += static_cast<int64_t>(recorded / (kSamplesPerBlock * 2));
            kept += b.bird.Statistics().filesKept.load();
            discarded += b.bird.Statistics().filesDiscarded.load();
        }
    }
    kept -= keptBefore;
    discarded -= discardedBefore;
    EXPECT_EQ(static_cast<int64_t>(kept), counts.keptFilesRemoved);
    EXPECT_GT(kept, 0u);
    EXPECT_GT(discarded, 0u);
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_EQ(after.fds, before.fds);
    EXPECT_LE(after.MemoryKiB(), before.MemoryKiB() + kMemorySlackKiB);

    std::printf(
        "[soak] wb_Nidaq (%s build): %zu birds on %d tasks x %d channels, fast clock, %d s "
        "(after a 1 s warm-up run)\n"
        "[soak]   blocks of %lld samples: delivered by the runtime %lld, received by the groups "
        "%lld, dropped at the gate %lld, reached the recorders %lld\n"
        "[soak]   recordings kept %llu, discarded %llu\n"
        "[soak]   before: %s\n[soak]   after:  %s\n",
        budget.build, birds.size(), kTasks, kChannelsPerTask, budget.seconds,
        static_cast<long long>(kSamplesPerBlock), static_cast<long long>(moduleBlocks),
        static_cast<long long>(receivedBlocks), static_cast<long long>(droppedBlocks),
        static_cast<long long>(recorderBlocks), static_cast<unsigned long long>(kept),
        static_cast<unsigned long long>(discarded), before.Text().c_str(), after.Text().c_str());
}

}  // namespace
}  // namespace warblex
