// The built wb_jack module through its table, on a JACK server of the test's own (the dummy
// driver) with test clients that play a known signal and keep what they are sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>
#include "jack_server.h"
#include "module_host.h"

#include "platform/environment.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "test_support.h"

namespace jacktest {
namespace {

using nidaqtest::ModuleHost;

constexpr size_t kBlock = 2048;

#define REQUIRE_SERVER(server) \
    if (!(server).Running())   \
    GTEST_SKIP() << "no JACK server could be started here: " << (server).Problem()

std::unique_ptr<ModuleHost> LoadModule() {
    return std::make_unique<ModuleHost>(WB_JACK_MODULE_PATH);
}

// What the input stream's callbacks received.
struct Listener {
    std::mutex lock;
    std::vector<int16_t> samples;
    std::vector<int32_t> byteCounts;
    std::vector<int32_t> events;
    std::atomic<bool> stopped{false};
    std::atomic<int> callsAfterStop{0};
    size_t wanted = 0;
    platform::Event enough;
    platform::Event lost;

    static void IO_CALL OnSamples(void* userData, const int16_t* data, int32_t byteCount) {
        auto* self = static_cast<Listener*>(userData);
        if (self->stopped.load())
            self->callsAfterStop.fetch_add(1);
        std::lock_guard hold(self->lock);
        self->samples.insert(self->samples.end(), data, data + byteCount / 2);
        self->byteCounts.push_back(byteCount);
        if (self->samples.size() >= self->wanted)
            self->enough.Set();
    }
    static void IO_CALL OnEvent(void* userData, int32_t code) {
        auto* self = static_cast<Listener*>(userData);
        std::lock_guard hold(self->lock);
        self->events.push_back(code);
        if (code == IoEventInputLost)
            self->lost.Set();
    }
    void Attach(IoStreamRecord& record, size_t samplesWanted) {
        wanted = samplesWanted;
        record.userData = this;
        record.sampleCallback = OnSamples;
        record.eventCallback = OnEvent;
    }
};

// A signal in which every sample tells its place within 30000 samples apart.
std::vector<int16_t> Ramp(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(static_cast<int>(i % 30000) - 15000);
    return samples;
}

TEST(JackDiscoveryTest, PortsThatGiveAudioAreInputsAndPortsThatTakeItArePlayers) {
    JackServer server;
    REQUIRE_SERVER(server);
    TestClient source("bird-source", TestClient::Role::Source, Ramp(100));
    TestClient sink("bird-sink", TestClient::Role::Sink, {}, 100);
    ASSERT_TRUE(source.Open() && sink.Open());
    auto host = LoadModule();
    const struct {
        bool input;
        std::string port;
    } rows[] = {
        {true, "system:capture_1"},   {true, "system:capture_2"}, {true, source.PortName()},
        {false, "system:playback_1"}, {false, sink.PortName()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.port);
        const IoDeviceInfo* device =
            row.input ? host->FindInput(row.port) : host->FindOutput(row.port);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->formatCount, 1);
        EXPECT_EQ(device->formats[0].kind, row.input ? IoKindPcm : IoKindFile);
        EXPECT_EQ(device->formats[0].channelCount, 1);
        EXPECT_EQ(device->formats[0].maxSampleRate, 44100u);
    }
    EXPECT_EQ(host->FindInput(sink.PortName()), nullptr);
    EXPECT_EQ(host->FindOutput(source.PortName()), nullptr);
    EXPECT_EQ(host->StatusText(),
              "JACK server \"" + server.Name() + "\" at 44100 Hz: 3 ports give audio, 3 take it");
}

TEST(JackDiscoveryTest, WithoutAServerTheModuleListsNothingAndSaysSo) {
    platform::SetEnvironmentVariable("JACK_DEFAULT_SERVER",
                                     "warblex-absent-" + std::to_string(getpid()));
    auto host = LoadModule();
    ASSERT_TRUE(host->Loaded());
    EXPECT_TRUE(host->Inputs().empty());
    EXPECT_TRUE(host->Outputs().empty());
    EXPECT_EQ(host->StatusText(), "no devices: no JACK server \"warblex-absent-" +
                                      std::to_string(getpid()) + "\" is running");
}

// The float samples of a port arrive as 16-bit samples, in blocks of 2048, without a gap.
TEST(JackCaptureTest, APortsSamplesArriveInBlocksOf2048WithoutAGap) {
    JackServer server;
    REQUIRE_SERVER(server);
    const std::vector<int16_t> ramp = Ramp(30000);
    TestClient source("bird-source", TestClient::Role::Source, ramp);
    ASSERT_TRUE(source.Open()) << "JACK status " << source.OpenStatus();
    auto host = LoadModule();
    const IoDeviceInfo* device = host->FindInput(source.PortName());
    ASSERT_NE(device, nullptr);
    auto record = ModuleHost::NewRecord(IoDirectionInput, *device, 0);
    Listener listener;
    listener.Attach(*record, 4 * kBlock);
    ASSERT_EQ(host->Open(*record), IoOk);
    ASSERT_EQ(host->Open(*ModuleHost::NewRecord(IoDirectionInput, *device, 0)), IoFailed);
    ASSERT_EQ(host->Start(*record), IoOk);
    ASSERT_TRUE(listener.enough.Wait(20000));
    ASSERT_EQ(host->Stop(*record), IoOk);
    listener.stopped.store(true);
    platform::SleepMs(50);
    host->Close(*record);

    std::lock_guard hold(listener.lock);
    for (int32_t bytes : listener.byteCounts)
        EXPECT_EQ(bytes, static_cast<int32_t>(2 * kBlock));
    // Where the ramp was when the port was connected is JACK's affair; from there on every
    // sample follows, unless the stream said that samples were lost.
    EXPECT_EQ(listener.callsAfterStop.load(), 0);
    EXPECT_TRUE(std::all_of(listener.events.begin(), listener.events.end(),
                            [](int32_t code) { return code == IoEventInputOverrun; }));
    if (listener.events.empty()) {
        EXPECT_EQ(FirstBreakInLoop(listener.samples, ramp), listener.samples.size());
    }
}

TEST(JackCaptureTest, AServerThatGoesAwayEndsTheStreamAfterItsLastSamples) {
    JackServer server;
    REQUIRE_SERVER(server);
    const std::vector<int16_t> ramp = Ramp(30000);
    TestClient source("bird-source", TestClient::Role::Source, ramp);
    ASSERT_TRUE(source.Open()) << "JACK status " << source.OpenStatus();
    auto host = LoadModule();
    const IoDeviceInfo* device = host->FindInput(source.PortName());
    ASSERT_NE(device, nullptr);
    auto record = ModuleHost::NewRecord(IoDirectionInput, *device, 0);
    Listener listener;
    listener.Attach(*record, 2 * kBlock);
    ASSERT_EQ(host->Open(*record), IoOk);
    ASSERT_EQ(host->Start(*record), IoOk);
    ASSERT_TRUE(listener.enough.Wait(20000));

    server.Kill();
    ASSERT_TRUE(listener.lost.Wait(20000));
    {
        std::lock_guard hold(listener.lock);
        // The loss comes once, last; before it only overruns (a busy machine) may come.
        ASSERT_FALSE(listener.events.empty());
        EXPECT_EQ(listener.events.back(), IoEventInputLost);
        const bool overran =
            std::count(listener.events.begin(), listener.events.end(), IoEventInputOverrun) > 0;
        EXPECT_EQ(static_cast<size_t>(std::count(listener.events.begin(), listener.events.end(),
                                                 IoEventInputOverrun)),
                  listener.events.size() - 1);
        // Nothing was lost on the way: the samples still run on from where they began.
        if (!overran) {
            EXPECT_EQ(FirstBreakInLoop(listener.samples, ramp), listener.samples.size());
        }
    }
    EXPECT_EQ(host->Stop(*record), IoOk);
    host->Close(*record);
}

struct Completions {
    std::atomic<int> count{0};
    platform::Event called;
    static void IO_CALL OnEvent(void* userData, int32_t code) {
        auto* self = static_cast<Completions*>(userData);
        if (code == IoEventPlaybackDone)
            self->count.fetch_add(1);
        self->called.Set();
    }
};

TEST(JackPlaybackTest, TheStimulusReachesThePortSampleForSample) {
    JackServer server;
    REQUIRE_SERVER(server);
    nidaqtest::ScratchFolder folder;
    std::vector<int16_t> stimulus(30000);
    for (size_t i = 0; i < stimulus.size(); ++i)
        stimulus[i] = static_cast<int16_t>(1 + (i * 7919) % 30000) * (i % 2 == 0 ? 1 : -1);
    nidaqtest::WriteWav16(folder.File("call.wav"), stimulus);
    TestClient sink("bird-ear", TestClient::Role::Sink, {}, 4 * 44100);
    ASSERT_TRUE(sink.Open()) << "JACK status " << sink.OpenStatus();
    auto host = LoadModule();
    const IoDeviceInfo* device = host->FindOutput(sink.PortName());
    ASSERT_NE(device, nullptr);
    auto record = ModuleHost::NewRecord(IoDirectionOutput, *device, 0);
    Completions done;
    record->userData = &done;
    record->eventCallback = Completions::OnEvent;
    ASSERT_EQ(host->Open(*record), IoOk);
    const std::string path = folder.File("call.wav");
    ASSERT_EQ(record->SetFilePath(record.get(), path.c_str()), IoOk);
    ASSERT_EQ(host->Start(*record), IoOk);
    ASSERT_EQ(record->Trigger(record.get(), 0), IoOk);
    ASSERT_TRUE(done.called.Wait(20000));
    EXPECT_EQ(done.count.load(), 1);
    host->Stop(*record);
    host->Close(*record);

    // The stimulus has no zero sample: what the port heard besides silence is the stimulus,
    // every sample once and in order, without a break. A cycle that went wrong on a busy
    // machine (an xrun, which JACK reports to the test's client) loses what it carried or
    // repeats what the port held; then all that can be asked is that nothing but the stimulus's
    // samples was heard.
    const std::vector<int16_t> received = sink.Received();
    std::vector<int16_t> heard;
    std::copy_if(received.begin(), received.end(), std::back_inserter(heard),
                 [](int16_t s) { return s != 0; });
    if (sink.Xruns() == 0) {
        EXPECT_EQ(heard, stimulus);
        const auto start =
            std::find_if(received.begin(), received.end(), [](int16_t s) { return s != 0; });
        ASSERT_GE(static_cast<size_t>(received.end() - start), stimulus.size());
        EXPECT_TRUE(std::none_of(start, start + static_cast<std::ptrdiff_t>(stimulus.size()),
                                 [](int16_t s) { return s == 0; }));
    } else {
        ASSERT_FALSE(heard.empty());
        const std::set<int16_t> values(stimulus.begin(), stimulus.end());
        EXPECT_TRUE(std::all_of(heard.begin(), heard.end(),
                                [&values](int16_t s) { return values.count(s) == 1; }));
    }
}

}  // namespace
}  // namespace jacktest
