// Hundreds of engine starts and stops with 16 birds on the fixture module's own capture
// threads: no cycle loses a block between the module and the recorders, and the process
// holds no more threads, descriptors or memory after the cycles than after the first few.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/bird_engine.h"
#include "fixture_config.h"
#include "iomodule/io_device.h"
#include "iomodule/io_module_catalogue.h"
#include "iomodule/io_stream.h"
#include "platform/thread.h"
#include "process_gauge.h"
#include "soak_bird.h"

namespace warblex {
namespace {

namespace fs = std::filesystem;
using soak::ProcessGauge;
using soak::SoakBird;

constexpr int kBlockFrames = 256;
constexpr int kStereoDevices = 4;  // two birds each, one per side
constexpr int kMonoDevices = 8;    // one bird each
// The gauge that later readings are compared with is taken only after this many complete cycles,
// so first-use allocations do not count as growth.
constexpr int kWarmUpCycles = 20;
// Memory may move a little with the allocator's own bookkeeping; a leak of even a few
// kilobytes per cycle over hundreds of cycles goes beyond this.
constexpr int64_t kMemorySlackKiB = 4096;

// What one cycle counted on either side.
struct CycleTotals {
    // All four are in blocks and keep adding up, since the test passes the same object to each
    // cycle. `recorded` counts per bird and the others per device: ten blocks of a stereo device
    // add 10 to `received` but, with none dropped, 20 to `recorded`.
    int64_t delivered = 0;
    int64_t received = 0;
    int64_t dropped = 0;
    int64_t recorded = 0;
};

// Holds one module with 12 input devices, one engine and the birds for the whole run, so that
// every cycle restarts the same objects. `module` is a plain pointer into the catalogue and is
// valid only until UnloadAll.
class CyclesSoakTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / soak::UniqueName("wbsoak-cycles");
        fs::remove_all(root);
        fs::create_directories(root);
        fixture::GoodModuleConfig config;
        config.stereoInputs = kStereoDevices;
        config.monoInputs = kMonoDevices;
        config.outputs = 0;
        config.blockFrames = kBlockFrames;
        config.blockIntervalMs = 1;
        // The amplitude of 12000 lies above the peak threshold of 10000 that AddBird sets. Without
        // that margin no recording would start and the test's check for kept files would fail.
        config.pattern = "pulse";
        config.amplitude = 12000;
        modulePath = folder.InstallGood(config);
        IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
        // The catalogue is one instance for the whole process, so modules left from earlier use
        // must go before the count below can be exactly one.
        catalogue.UnloadAll();
        catalogue.LoadFrom(folder.Base());
        ASSERT_EQ(catalogue.ModuleCount(), 1);
        module = catalogue.ModuleAt(0);
        ASSERT_EQ(module->InputDeviceCount(), kStereoDevices + kMonoDevices);
        engine = std::make_unique<BirdEngine>();
    }
    void TearDown() override {
        // Users go before what they use: the engine first, then the birds, whose settings were
        // given pointers to the module and its devices, and the module last.
        engine.reset();
        birds.clear();
        IoModuleCatalogue::Instance().UnloadAll();
        fs::remove_all(root);
    }

    // `birds` and `deviceOf` grow together, so index i means the same bird in both; Cycle relies
    // on this when it books a bird's counts to its device.
    void AddBird(int deviceIndex, uint16_t channel) {
        birds.push_back(std::make_unique<SoakBird>(root, "b" + std::to_string(birds.size())));
        Bird& bird = birds.back()->bird;
        // A pulse every fourth block starts a recording; it is kept after 20 ms.
        bird.SetLongValue(LongValueId::PeakThreshold, 10000);
        bird.SetLongValue(LongValueId::PeakComparator, 1);
        bird.SetLongValue(LongValueId::RecordingCutOff, 20);
        bird.SetLongValue(LongValueId::HighPassFilter, 0);
        DeviceSelection& input = bird.Settings().Input();
        input.SetModule(module);
        input.SetDevice(module->InputDeviceAt(deviceIndex));
        bird.SetLongValue(LongValueId::InputChannel, channel);
        deviceOf.push_back(module->InputDeviceAt(deviceIndex)->Info().name);
    }

    // One start, a few blocks' time, one stop; adds the cycle's counts to `totals` and checks
    // them device by device and bird by bird.
    void Cycle(int cycle, fixture::FixtureProbe& probe, CycleTotals& totals) {
        // Keyed by device name, so the two birds of a stereo device share one entry. The module's
        // and the birds' counters run on from cycle to cycle, hence the readings before the start.
        std::map<std::string, int64_t> deliveredBefore;
        for (const std::string& device : deviceOf)
            deliveredBefore[device] = probe.BlocksDelivered(device);
        std::vector<uint64_t> bytesBefore;
        for (const auto& b : birds)
            bytesBefore.push_back(b->BytesProcessed());

        ASSERT_TRUE(engine->Start()) << cycle;
        ASSERT_EQ(engine->Groups().size(), static_cast<size_t>(kStereoDevices + kMonoDevices));
        // Fetched while the engine runs and held by shared pointer, so the counters can still be
        // read after Stop, when they no longer change.
        std::vector<std::shared_ptr<const InputDeliveryCounts>> counts;
        for (const auto& b : birds)
            counts.push_back(soak::GroupOf(engine->Groups(), b->bird)->DeliveryCounts());
        // With one block per millisecond configured, this is time for about ten blocks per device.
        platform::SleepMs(10);
        engine->Stop();

        std::map<std::string, int64_t> receivedOf;
        std::map<const InputDeliveryCounts*, bool> seen;
        for (size_t i = 0; i < birds.size(); ++i) {
            const InputDeliveryCounts& group = *counts[i];
            const auto received = static_cast<int64_t>(group.blocksReceived.load());
            const auto dropped = static_cast<int64_t>(group.blocksDropped.load());
            // The two birds of a stereo device may share a group, whose counts must enter the sums
            // once only. The check of recorded bytes below still runs for each bird.
            if (!seen[&group]) {
                seen[&group] = true;
                receivedOf[deviceOf[i]] += received;
                totals.received += received;
                totals.dropped += dropped;
            }
            // Both sides of a stereo block reach their recorders with half its bytes.
            const uint64_t recorded = birds[i]->BytesProcessed() - bytesBefore[i];
            // Each block that was not dropped brings a bird 256 frames of 2 bytes. With 10 blocks
            // received and 1 dropped, 9 * 512 = 4608 bytes must have arrived.
            ASSERT_EQ(recorded, static_cast<uint64_t>(received - dropped) * kBlockFrames * 2)
                << "cycle " << cycle << " bird " << i;
            totals.recorded += static_cast<int64_t>(recorded / (kBlockFrames * 2));
        }
        // The module's own count is compared with the engine's, device by device, so a loss on one
        // device cannot be hidden by a surplus on another.
        for (const auto& [device, before] : deliveredBefore) {
            const int64_t delivered = probe.BlocksDelivered(device) - before;
            ASSERT_EQ(delivered, receivedOf[device]) << "cycle " << cycle << " " << device;
            totals.delivered += delivered;
        }
        ASSERT_EQ(probe.OpenStreamCount(), 0) << cycle;
        // An unfinished recording must not outlive the stop, so each bird's temporary folder has
        // to be empty again.
        for (const auto& b : birds)
            ASSERT_TRUE(fs::is_empty(b->temp)) << "cycle " << cycle << " " << b->bird.Name();
    }

    fs::path root;
    fixture::ModuleFolder folder;
    std::string modulePath;
    IoModule* module = nullptr;
    std::unique_ptr<BirdEngine> engine;
    std::vector<std::unique_ptr<SoakBird>> birds;
    std::vector<std::string> deviceOf;  // each bird's device name
};

TEST_F(CyclesSoakTest, StartsAndStopsOfSixteenBirdsLoseNoBlockAndLeakNothing) {
    const soak::SoakBudget budget = soak::SoakBudget::FromEnvironment();
    // With no more cycles than the warm-up, the reference gauge would never be taken and the
    // comparisons at the end would mean nothing.
    ASSERT_GT(budget.cycles, kWarmUpCycles);
    // Two birds on each of the 4 stereo devices, channels 0 and 1, and one on each of the 8 mono
    // devices, which follow at index 4 to 11, make the 16 birds.
    for (int d = 0; d < kStereoDevices; ++d) {
        AddBird(d, 0);
        AddBird(d, 1);
    }
    for (int d = 0; d < kMonoDevices; ++d)
        AddBird(kStereoDevices + d, 0);
    ASSERT_EQ(birds.size(), 16u);
    fixture::FixtureProbe probe(modulePath);
    ASSERT_TRUE(probe.IsOpen());

    CycleTotals totals;
    int64_t keptFiles = 0;
    ProcessGauge warm;
    for (int cycle = 0; cycle < budget.cycles; ++cycle) {
        // Cycles count from 0, so at this point exactly 20 have finished, numbers 0 to 19.
        if (cycle == kWarmUpCycles)
            warm = ProcessGauge::Now();
        // An assertion inside Cycle leaves only Cycle; this wrapper makes it end the test as well.
        ASSERT_NO_FATAL_FAILURE(Cycle(cycle, probe, totals));
        // Emptying the folders after each cycle keeps disk use small and counts the files really
        // there, to be held against the birds' own statistics.
        for (const auto& b : birds)
            keptFiles += soak::RemoveFilesOf(b->completed);
    }
    const ProcessGauge after = ProcessGauge::Now();

    uint64_t kept = 0;
    for (const auto& b : birds)
        kept += b->bird.Statistics().filesKept.load();
    EXPECT_EQ(static_cast<int64_t>(kept), keptFiles);
    // Guards against an idle run: without recordings and blocks the other checks would pass
    // without having tested anything.
    EXPECT_GT(kept, 0u);
    EXPECT_GT(totals.delivered, 0);
    // Threads and descriptors must match exactly, as one left over is already a leak; only memory
    // gets some slack. With 420 cycles, 400 follow the warm-up, so a steady growth of more than
    // about 10 KiB per cycle fails.
    EXPECT_EQ(after.threads, warm.threads);
    EXPECT_EQ(after.fds, warm.fds);
    EXPECT_LE(after.MemoryKiB(), warm.MemoryKiB() + kMemorySlackKiB);

    std::printf(
        "[soak] fixture module (%s build): %zu birds on %d devices, %d start/stop cycles\n"
        "[soak]   blocks of %d frames: delivered by the module %lld, received by the groups "
        "%lld, dropped at the gate %lld, reached the recorders %lld (stereo blocks count "
        "once per side)\n"
        "[soak]   recordings kept %llu\n"
        "[soak]   after %d warm-up cycles: %s\n[soak]   after %d cycles:        %s\n",
        budget.build, birds.size(), kStereoDevices + kMonoDevices, budget.cycles, kBlockFrames,
        static_cast<long long>(totals.delivered), static_cast<long long>(totals.received),
        static_cast<long long>(totals.dropped), static_cast<long long>(totals.recorded),
        static_cast<unsigned long long>(kept), kWarmUpCycles, warm.Text().c_str(), budget.cycles,
        after.Text().c_str());
}

}  // namespace
}  // namespace warblex
