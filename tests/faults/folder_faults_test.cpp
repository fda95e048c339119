// Recording on when the folders the user configured change under the running engine.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

#include "engine/bird_engine.h"
#include "fault_support.h"
#include "fixture_config.h"
#include "iomodule/io_module_catalogue.h"
#include "platform/file.h"
#include "platform/thread.h"

namespace warblex::faults {
namespace {

using testing::PumpPending;
using testing::TestBird;

class FolderFaultsTest : public ::testing::Test {
  protected:
    // The fixture module's input devices.
    static constexpr int32_t kStereoDevice = 0;
    static constexpr int32_t kMonoDevice = 1;

    void SetUp() override {
        root = FreshTestRoot();
        fixture::GoodModuleConfig config;
        config.outputs = 0;
        folder.InstallGood(config);
        IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
        catalogue.UnloadAll();
        catalogue.LoadFrom(folder.Base());
        ASSERT_EQ(catalogue.ModuleCount(), 1);
        module = catalogue.ModuleAt(0);
        engine = std::make_unique<BirdEngine>();
        b = std::make_unique<FaultBird>(root, "robin");
        DeviceSelection& input = b->bird.Settings().Input();
        input.SetModule(module);
        input.SetDevice(module->InputDeviceAt(kMonoDevice));
        // One-second files of the ramp, each made in about 0.35 s.
        b->RecordShortFiles(1000);
    }
    void TearDown() override {
        if (engine)
            engine->Stop();
        b.reset();
        engine.reset();
        IoModuleCatalogue::Instance().UnloadAll();
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    bool WaitForStops(int count) {
        return PumpFor([&] { return b->Count(BirdEvent::RecordingStopped) >= count; });
    }

    fs::path root;
    fixture::ModuleFolder folder;
    IoModule* module = nullptr;
    std::unique_ptr<BirdEngine> engine;
    std::unique_ptr<FaultBird> b;
};

TEST_F(FolderFaultsTest, ATemporaryFolderRemovedWhileRecordingIsMadeAgain) {
    ASSERT_TRUE(engine->Start());
    ASSERT_TRUE(WaitForStops(1));
    fs::remove_all(b->temp);
    const uint32_t keptBefore = b->bird.Statistics().filesKept.load();
    // The next recordings go on into the completed folder.
    ASSERT_TRUE(PumpFor([&] { return b->bird.Statistics().filesKept.load() >= keptBefore + 2; }));
    engine->Stop();
    PumpPending();
    EXPECT_TRUE(fs::is_directory(b->temp));
    const auto files = FilesIn(b->completed);
    EXPECT_EQ(files.size(), b->bird.Statistics().filesKept.load());
    // Every file ran to the one-second cut-off but the one the stop ended, kept with what it
    // held by then.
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

TEST_F(FolderFaultsTest, AnUnusableCompletedFolderLeavesWholeFilesInTheTemporaryFolder) {
    enum class Fault { Missing, ReadOnly, IsAFile };
    struct Case {
        const char* name;
        Fault fault;
    };
    // A read-only file system mounted for the test; taken down however the test ends.
    struct ReadOnlyMount {
        fs::path at;
        void Release() {
            if (!at.empty())
                ::umount2(at.c_str(), MNT_DETACH);
            at.clear();
        }
        ~ReadOnlyMount() { Release(); }
    } readOnlyMount;
    for (const Case& c : {Case{"missing", Fault::Missing}, Case{"read-only", Fault::ReadOnly},
                          Case{"a file", Fault::IsAFile}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(b->completed);
        fs::remove_all(b->temp);
        fs::create_directories(b->temp);
        b->bird.Statistics().Reset();
        if (c.fault == Fault::ReadOnly) {
            fs::create_directories(b->completed);
            fs::permissions(b->completed, fs::perms::owner_read | fs::perms::owner_exec);
            // The superuser writes into read-only folders; a read-only file system stops it.
            if (access(b->completed.c_str(), W_OK) == 0) {
                fs::permissions(b->completed, fs::perms::owner_all);
                if (::mount("tmpfs", b->completed.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
                    continue;  // no way to make a folder read-only here
                }
                readOnlyMount.at = b->completed;
            }
        } else if (c.fault == Fault::IsAFile) {
            std::ofstream(b->completed) << "not a folder";
        }
        ASSERT_TRUE(engine->Start());
        ASSERT_TRUE(PumpFor([&] { return b->bird.Statistics().filesLeftInTemp.load() >= 2; }));
        engine->Stop();
        PumpPending();
        const BirdStatistics& totals = b->bird.Statistics();
        EXPECT_EQ(totals.filesKept.load(), 0u);
        // The recording open at the stop is discarded; every finished one stays, whole.
        const auto files = FilesIn(b->temp);
        EXPECT_EQ(files.size(), totals.filesLeftInTemp.load());
        for (const fs::path& file : files) {
            EXPECT_TRUE(IsCompleteWav(file)) << file;
            EXPECT_EQ(FirstRampBreak(ReadWithSndfile(file).samples),
                      ReadWithSndfile(file).samples.size());
        }
        EXPECT_EQ(fs::exists(b->completed), c.fault != Fault::Missing);
        if (c.fault == Fault::ReadOnly) {
            EXPECT_TRUE(FilesIn(b->completed).empty());
            readOnlyMount.Release();
            fs::permissions(b->completed, fs::perms::owner_all);
        }
    }
}

// How many times the samples fail to continue the fixture's ramp.
size_t RampBreaks(const std::vector<int16_t>& samples) {
    size_t breaks = 0;
    for (size_t from = 0; from < samples.size();) {
        const size_t next = FirstRampBreak(std::vector<int16_t>(
            samples.begin() + static_cast<std::ptrdiff_t>(from), samples.end()));
        if (from + next >= samples.size())
            break;
        ++breaks;
        from += next;
    }
    return breaks;
}

// The folder the stall hook slows down, and whether it still does.
std::string stalledFolder;
std::atomic<bool> stalling{false};

void StallWrites(const std::string& path) {
    if (stalling.load() && path.rfind(stalledFolder, 0) == 0)
        platform::SleepMs(2000);
}

TEST_F(FolderFaultsTest, AStalledFolderHoldsUpOnlyItsOwnBird) {
    // Three birds on the left side of one stereo capture (the ramp); the fixture's bird's
    // temporary folder stalls for 2 s at every write (a dying SD card, a hung network share).
    TestBird wren(root, "wren");
    TestBird finch(root, "finch");
    for (TestBird* each : {b.get(), &wren, &finch}) {
        DeviceSelection& input = each->bird.Settings().Input();
        input.SetModule(module);
        input.SetDevice(module->InputDeviceAt(kStereoDevice));
        each->bird.SetLongValue(LongValueId::InputChannel, 0);
        each->RecordShortFiles(1000);
    }
    stalledFolder = b->temp.string();
    stalling.store(true);
    platform::SetFileWriteHookForTesting(&StallWrites);
    struct Unhook {
        ~Unhook() {
            stalling.store(false);
            platform::SetFileWriteHookForTesting(nullptr);
        }
    } unhook;

    ASSERT_TRUE(engine->Start());
    ASSERT_EQ(engine->Groups().size(), 1u);
    // Each one-second file takes some 170 blocks: with the capture held up by the stall, the
    // other birds would not finish three files before PumpFor gives up.
    ASSERT_TRUE(PumpFor([&] {
        return wren.bird.Statistics().filesKept.load() >= 3 &&
               finch.bird.Statistics().filesKept.load() >= 3;
    }));
    stalling.store(false);
    engine->Stop();
    PumpPending();

    const uint64_t heard = b->bird.Statistics().bytesProcessed.load();
    for (TestBird* other : {&wren, &finch}) {
        SCOPED_TRACE(other->bird.Name());
        const BirdStatistics& totals = other->bird.Statistics();
        EXPECT_EQ(totals.bytesProcessed.load(), heard);
        EXPECT_EQ(totals.blocksLost.load(), 0u);
        EXPECT_EQ(totals.writeFailures.load(), 0u);
        const auto files = FilesIn(other->completed);
        EXPECT_EQ(files.size(), totals.filesKept.load());
        for (const fs::path& file : files) {
            EXPECT_TRUE(IsCompleteWav(file)) << file;
            EXPECT_EQ(RampBreaks(ReadWithSndfile(file).samples), 0u) << file;
        }
    }
    // The stalled bird's files are whole once the stall ends; every gap in them is a block
    // counted as lost.
    const BirdStatistics& stalled = b->bird.Statistics();
    const auto files = FilesIn(b->completed);
    EXPECT_EQ(files.size(), stalled.filesKept.load());
    EXPECT_TRUE(FilesIn(b->temp).empty());
    size_t gaps = 0;
    for (const fs::path& file : files) {
        EXPECT_TRUE(IsCompleteWav(file)) << file;
        gaps += RampBreaks(ReadWithSndfile(file).samples);
    }
    EXPECT_LE(gaps, stalled.blocksLost.load());
    // The stop tells the stalled bird how many of its blocks were not written, if any (the
    // queue may have ridden the stall out), and the others nothing.
    const std::string status = b->Status();
    const size_t told = status.find("audio lost: 0 failed read(s), 0 overrun(s), ");
    if (stalled.blocksLost.load() == 0) {
        EXPECT_EQ(told, std::string::npos) << status;
    } else {
        ASSERT_NE(told, std::string::npos) << status;
        EXPECT_NE(status.find(" block(s) dropped at the gate, " +
                                  std::to_string(stalled.blocksLost.load()) +
                                  " block(s) not written (file queue full)",
                              told),
                  std::string::npos)
            << status;
    }
    EXPECT_EQ(wren.Status().find("audio lost: "), std::string::npos) << wren.Status();
}

}  // namespace
}  // namespace warblex::faults
