// A small recording process for the fault tests, run as a child so that what it suffers (a file
// size limit, a kill) stays out of the test process.
//
//   fault_driver full-disk ROOT LIMIT_BYTES   records short files under a per-file size limit
//                                             until 3 files are kept, then prints its totals
//   fault_driver record ROOT                  records one long file until it is killed
//
// The bird records from the fixture module's ramp; its folders are ROOT/temp and
// ROOT/completed. Exit code 0 means the engine started, ran and stopped normally.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "birds/bird.h"
#include "engine/bird_engine.h"
#include "fake_links.h"
#include "fixture_config.h"
#include "iomodule/io_module_catalogue.h"
#include "platform/thread.h"

namespace {

namespace fs = std::filesystem;
using namespace warblex;

int Run(const std::string& mode, const fs::path& root, long long limitBytes) {
    fs::create_directories(root / "temp");
    fs::create_directories(root / "completed");
    fixture::ModuleFolder folder;
    fixture::GoodModuleConfig config;
    config.stereoInputs = 0;
    config.outputs = 0;
    folder.InstallGood(config);
    IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
    catalogue.LoadFrom(folder.Base());
    if (catalogue.ModuleCount() != 1)
        return 10;
    IoModule* module = catalogue.ModuleAt(0);

    auto engine = std::make_unique<BirdEngine>();
    testing::FakeBirdControl control;
    auto bird = std::make_unique<Bird>();
    bird->SetControl(&control);
    bird->SetStringValue(StringValueId::Name, "driver");
    bird->SetStringValue(StringValueId::TempPath, (root / "temp").string());
    bird->SetStringValue(StringValueId::CompletedPath, (root / "completed").string());
    bird->SetLongValue(LongValueId::Mode, BirdMode::Active);
    bird->SetLongValue(LongValueId::PeakThreshold, 1);
    bird->SetLongValue(LongValueId::PeakComparator, 1);
    bird->SetLongValue(LongValueId::HighPassFilter, 0);
    bird->SetLongValue(LongValueId::RecordingCutOff, mode == "record" ? 600000 : 1000);
    DeviceSelection& input = bird->Settings().Input();
    input.SetModule(module);
    input.SetDevice(module->InputDeviceAt(0));
    bird->SetLongValue(LongValueId::InputChannel, 0);

    if (mode == "full-disk") {
        // The limit applies to every file this process writes from here on; a write beyond it
        // fails with EFBIG instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 11;
    }
    if (!engine->Start())
        return 12;
    std::printf("started\n");
    std::fflush(stdout);
    const BirdStatistics& totals = bird->Statistics();
    // Bounded: 30 s, far beyond what either mode needs.
    for (int waited = 0; waited < 3000; ++waited) {
        if (mode == "full-disk" && totals.filesKept.load() >= 3)
            break;
        platform::SleepMs(10);
    }
    const bool running = engine->State() == 1;
    engine->Stop();
    std::printf("running=%d kept=%u failures=%u left=%u bytesKept=%llu\n", running ? 1 : 0,
                totals.filesKept.load(), totals.writeFailures.load(), totals.filesLeftInTemp.load(),
                static_cast<unsigned long long>(totals.bytesKept.load()));
    std::fflush(stdout);
    bird->SetControl(nullptr);
    bird.reset();
    engine.reset();
    catalogue.UnloadAll();
    return running ? 0 : 13;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    if (mode == "full-disk" && argc == 4)
        return Run(mode, argv[2], std::atoll(argv[3]));
    if (mode == "record")
        return Run(mode, argv[2], 0);
    return 2;
}
