// Capture through the module's table: the shared capture thread, channel routing, the gain,
// and the bounded stop of a capture whose read hangs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "module_host.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "test_support.h"

namespace nidaqtest {
namespace {

// Each test writes WAV samples and a task store to a scratch folder, opens the module through
// ModuleHost, and compares what the stream callback receives with what was written. UseTask comes
// before the ModuleHost, and Listen before Start, because the callback finds its Listener through
// the record. The capture thread fills the Listener and sets its event after the wanted number of
// blocks; the test thread waits for that event, stops the capture, and then reads the unlocked
// vectors. kBlock counts samples of one channel, so one callback carries 4096 bytes.
constexpr size_t kBlock = 2048;

// What one stream's callback received.
struct Listener {
    // Later blocks are counted but not stored, so a fast clock cannot keep growing the vectors.
    // The longest comparison needs two blocks.
    static constexpr size_t kKeptBlocks = 4;

    std::atomic<int> blocks{0};
    std::atomic<bool> afterStop{false};  // set by the test once StopStream has returned
    std::atomic<int> callsAfterStop{0};
    platform::Event enoughBlocks;
    int wantedBlocks = 2;
    std::vector<int16_t> samples;  // the first kKeptBlocks blocks
    std::vector<int32_t> byteCounts;
    uint64_t threadId = 0;
    int channel = -1;

    // Calls of all listeners of a test, in order: which channel, on which thread.
    struct Call {
        int channel;
        uint64_t thread;
    };
    // Guards `calls`, which is one list for all listeners: that is what lets a test see the order
    // between channels and not only within one.
    static inline std::mutex callsLock;
    static inline std::vector<Call> calls;

    // Runs on the capture thread and records one block. The samples are stored first, then the
    // count is raised, then the event is set, so a test woken by the event finds the wanted blocks
    // already in place.
    static void IO_CALL OnSamples(void* userData, const int16_t* data, int32_t byteCount) {
        auto* self = static_cast<Listener*>(userData);
        if (self->afterStop.load())
            self->callsAfterStop.fetch_add(1);
        // A separate load and store is enough because one listener's callbacks come one after
        // another on a single thread; the atomic is there for the test thread that reads the
        // count.
        int count = self->blocks.load();
        if (static_cast<size_t>(count) < kKeptBlocks) {
            self->samples.insert(self->samples.end(), data, data + byteCount / 2);
            self->byteCounts.push_back(byteCount);
            self->threadId = platform::CurrentThreadId();
            std::lock_guard hold(callsLock);
            calls.push_back({self->channel, platform::CurrentThreadId()});
        }
        self->blocks.store(count + 1);
        if (count + 1 >= self->wantedBlocks)
            self->enoughBlocks.Set();
    }
};

// The record keeps a bare pointer, so the listener has to stay alive until the capture is stopped.
void Listen(IoStreamRecord& record, Listener& listener, int channel) {
    listener.channel = channel;
    record.userData = &listener;
    record.sampleCallback = Listener::OnSamples;
}

// Samples unlike those of any other channel: a ramp with its own start and step.
std::vector<int16_t> Ramp(int start, int step, size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        // The remainder keeps the sign of the sum and stays between -29999 and 29999, so the cast
        // to 16 bits loses nothing. Ramp(2000, -5, 4096) passes 0 at index 400 and ends at -18475.
        samples[i] = static_cast<int16_t>((start + step * static_cast<int>(i)) % 30000);
    }
    return samples;
}

class CaptureTest : public testing::Test {
  protected:
    // The list is static and would otherwise carry an earlier test's calls into this one's order
    // checks.
    void SetUp() override { Listener::calls.clear(); }

    // A store with one task of these WAV channels (fast clock), named Dev1_ai0, Dev1_ai1, ...
    // unless `names` gives their names.
    void UseTask(const std::string& task, const std::vector<std::vector<int16_t>>& channels,
                 const std::string& extra = "", const std::vector<std::string>& names = {}) {
        // `extra` goes in ahead of the [[task.source]] headers, because in TOML a key after such a
        // header would belong to the source and not to the task. It has to end with its own line
        // break.
        std::string toml = "[[device]]\nname = \"Dev1\"\n[[task]]\nname = \"" + task +
                           "\"\nclock = \"fast\"\n" + extra + "channels = [";
        for (size_t k = 0; k < channels.size(); ++k) {
            std::string name = k < names.size() ? names[k] : "Dev1_ai" + std::to_string(k);
            toml += (k ? ", \"" : "\"") + name + "\"";
        }
        toml += "]\n";
        // One source per channel, appended in channel order, so the k-th source feeds the k-th
        // channel name. The store gives the WAV by file name alone; both files lie in the same
        // folder.
        for (size_t k = 0; k < channels.size(); ++k) {
            std::string wav = "channel" + std::to_string(k) + ".wav";
            WriteWav16(folder_.File(wav), channels[k]);
            toml += "[[task.source]]\nkind = \"wav\"\npath = \"" + wav + "\"\n";
        }
        UseTaskStore(folder_.File("store.toml"), toml);
    }

    ScratchFolder folder_;
};

// Only `second` is started and only `first` is stopped, yet both listeners must get their blocks,
// because the two streams share one capture. The recorded calls then show the order and the
// thread.
TEST_F(CaptureTest, TwoStreamsShareOneThreadAndEachGetsItsChannelChannelZeroFirst) {
    const auto left = Ramp(-1000, 3, 2 * kBlock);
    const auto right = Ramp(2000, -5, 2 * kBlock);
    UseTask("wbinput_pair", {left, right});
    ModuleHost host;
    const IoDeviceInfo* device = host.FindInput("Dev1_wbinput_pair");
    ASSERT_NE(device, nullptr);

    // Opened in the other order than their channels: delivery still goes by channel.
    auto second = ModuleHost::NewRecord(IoDirectionInput, *device, 1);
    auto first = ModuleHost::NewRecord(IoDirectionInput, *device, 0);
    ASSERT_EQ(host.Open(*second), IoOk);
    ASSERT_EQ(host.Open(*first), IoOk);
    Listener channel0, channel1;
    Listen(*first, channel0, 0);
    Listen(*second, channel1, 1);
    ASSERT_EQ(host.Start(*second), IoOk);
    ASSERT_TRUE(channel0.enoughBlocks.Wait(30000));
    ASSERT_TRUE(channel1.enoughBlocks.Wait(30000));
    EXPECT_EQ(host.Stop(*first), IoOk);
    host.Close(*first);
    host.Close(*second);

    ASSERT_GE(channel0.samples.size(), 2 * kBlock);
    ASSERT_GE(channel1.samples.size(), 2 * kBlock);
    EXPECT_EQ(std::vector<int16_t>(channel0.samples.begin(), channel0.samples.begin() + 2 * kBlock),
              left);
    EXPECT_EQ(std::vector<int16_t>(channel1.samples.begin(), channel1.samples.begin() + 2 * kBlock),
              right);
    for (int32_t bytes : channel0.byteCounts)
        EXPECT_EQ(bytes, 2 * static_cast<int32_t>(kBlock));
    ASSERT_GE(Listener::calls.size(), 4u);
    for (size_t i = 0; i < Listener::calls.size(); ++i) {
        // Even calls belong to channel 0 and odd ones to channel 1, so the order must be 0, 1, 0,
        // 1 although `second` was opened and started first.
        EXPECT_EQ(Listener::calls[i].channel, static_cast<int>(i % 2)) << "call " << i;
        EXPECT_EQ(Listener::calls[i].thread, Listener::calls[0].thread) << "call " << i;
    }
    EXPECT_NE(Listener::calls[0].thread, platform::CurrentThreadId());
}

TEST_F(CaptureTest, OnlyTheOpenChannelOfAThreeChannelTaskIsDelivered) {
    const auto middle = Ramp(7, 11, kBlock);
    UseTask("wbinput_three", {Ramp(1, 1, kBlock), middle, Ramp(-5, -2, kBlock)});
    ModuleHost host;
    const IoDeviceInfo* device = host.FindInput("Dev1_wbinput_three");
    ASSERT_NE(device, nullptr);
    auto record = ModuleHost::NewRecord(IoDirectionInput, *device, 1);
    ASSERT_EQ(host.Open(*record), IoOk);
    Listener listener;
    listener.wantedBlocks = 1;
    Listen(*record, listener, 1);
    ASSERT_EQ(host.Start(*record), IoOk);
    ASSERT_TRUE(listener.enoughBlocks.Wait(30000));
    EXPECT_EQ(host.Stop(*record), IoOk);
    host.Close(*record);
    ASSERT_GE(listener.samples.size(), kBlock);
    EXPECT_EQ(std::vector<int16_t>(listener.samples.begin(), listener.samples.begin() + kBlock),
              middle);
    for (const auto& call : Listener::calls)
        EXPECT_EQ(call.channel, 1);
}

TEST_F(CaptureTest, ChannelsWithoutADeviceNameKeepTheirPlaceInTheRead) {
    // Task channels 0 and 3 name no device, so the device offers task channels 1, 2 and 4.
    const std::vector<std::vector<int16_t>> channels = {Ramp(1, 1, kBlock), Ramp(7, 11, kBlock),
                                                        Ramp(-5, -2, kBlock), Ramp(300, 7, kBlock),
                                                        Ramp(-900, 13, kBlock)};
    UseTask("wbinput_mixed", channels, "",
            {"aux0", "Dev1_left", "Dev1_right", "aux1", "Dev1_back"});
    // `offered` is the index in the device's channel list, `taskChannel` the index in the task's.
    // For "back" they are 2 and 4; reading task channel 2 instead would deliver the ramp that
    // starts at -5.
    const struct {
        int offered;
        const char* name;
        size_t taskChannel;
    } cases[] = {{0, "left", 1}, {1, "right", 2}, {2, "back", 4}};
    ModuleHost host;
    const IoDeviceInfo* device = host.FindInput("Dev1_wbinput_mixed");
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->formats[0].channelCount, std::size(cases));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(device->formats[0].channelNames[row.offered], row.name);
        auto record = ModuleHost::NewRecord(IoDirectionInput, *device, row.offered);
        ASSERT_EQ(host.Open(*record), IoOk);
        Listener listener;
        listener.wantedBlocks = 1;
        Listen(*record, listener, row.offered);
        ASSERT_EQ(host.Start(*record), IoOk);
        ASSERT_TRUE(listener.enoughBlocks.Wait(30000));
        EXPECT_EQ(host.Stop(*record), IoOk);
        host.Close(*record);
        ASSERT_GE(listener.samples.size(), kBlock);
        EXPECT_EQ(std::vector<int16_t>(listener.samples.begin(), listener.samples.begin() + kBlock),
                  channels[row.taskChannel]);
    }
}

TEST_F(CaptureTest, GainAppliesWithTheRecorderLimitsAndOnlyWhenSet) {
    const std::vector<int16_t> input = {20000, -20000, 3, -3, 32767, -32768, 0, 1};
    struct Case {
        uint16_t mask;
        float gain;
        std::vector<int16_t> expected;
    };
    // With gain 2, 20000 becomes 40000 and is held at 32767, while -20000 is held at -32737, so
    // the two limits are not symmetric. With gain 0.5, 3 becomes 1.5 and -3 becomes -1.5, and both
    // lose the fraction towards zero, giving 1 and -1.
    const Case cases[] = {
        {IoSettingGain, 2.0f, {32767, -32737, 6, -6, 32767, -32737, 0, 2}},
        {IoSettingGain, 0.5f, {10000, -10000, 1, -1, 16383, -16384, 0, 0}},
        // Exactly 1.0 runs no gain step, so -32768 is not cut to -32737.
        {IoSettingGain, 1.0f, input},
        // A gain without its bit in the mask is ignored.
        {IoSettingPan, 2.0f, input},
    };
    UseTask("wbinput_gain", {input});
    ModuleHost host;
    const IoDeviceInfo* device = host.FindInput("Dev1_wbinput_gain");
    ASSERT_NE(device, nullptr);
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << row.mask << " gain " << row.gain);
        auto record = ModuleHost::NewRecord(IoDirectionInput, *device, 0);
        ASSERT_EQ(host.Open(*record), IoOk);
        IoStreamSettings settings{};
        settings.pan = IoPanCentre;
        settings.gain = row.gain;
        settings.validMask = row.mask;
        ASSERT_EQ(record->SetSettings(record.get(), &settings), IoOk);
        IoStreamSettings reported{};
        ASSERT_EQ(record->GetSettings(record.get(), &reported), IoOk);
        EXPECT_EQ(reported.validMask, 0x18);
        EXPECT_EQ(reported.sampleRate, 44100);
        // A gain that was ignored is reported as 1.0, not as the 2.0 that was passed in.
        EXPECT_EQ(reported.gain, row.mask == IoSettingGain ? row.gain : 1.0f);

        Listener listener;
        listener.wantedBlocks = 1;
        Listen(*record, listener, 0);
        ASSERT_EQ(host.Start(*record), IoOk);
        ASSERT_TRUE(listener.enoughBlocks.Wait(30000));
        EXPECT_EQ(host.Stop(*record), IoOk);
        host.Close(*record);
        ASSERT_GE(listener.samples.size(), row.expected.size());
        EXPECT_EQ(std::vector<int16_t>(listener.samples.begin(),
                                       listener.samples.begin() + row.expected.size()),
                  row.expected);
    }
}

TEST_F(CaptureTest, StopOfAHungReadReturnsAfterAboutSevenSecondsAndNothingFollows) {
    // The fault lets two reads finish and hangs the third. Two is also the default wantedBlocks,
    // so the event is set by the last block that will come.
    UseTask("wbinput_hang", {Ramp(0, 1, kBlock)}, "faults = { read_hangs_after = 2 }\n");
    ModuleHost host;
    const IoDeviceInfo* device = host.FindInput("Dev1_wbinput_hang");
    ASSERT_NE(device, nullptr);
    auto record = ModuleHost::NewRecord(IoDirectionInput, *device, 0);
    ASSERT_EQ(host.Open(*record), IoOk);
    Listener listener;
    Listen(*record, listener, 0);
    ASSERT_EQ(host.Start(*record), IoOk);
    ASSERT_TRUE(listener.enoughBlocks.Wait(30000));
    // The thread goes straight from the second block into the read that hangs; a stop that came
    // while it still delivered would end it without that read.
    platform::SleepMs(500);

    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(host.Stop(*record), IoOk);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    listener.afterStop.store(true);
    // The lower bound shows that Stop did wait for the stuck read before giving it up; the upper
    // one shows that the wait is bounded, with room for a slow machine.
    EXPECT_GE(seconds, 5.0);
    EXPECT_LE(seconds, 15.0);
    EXPECT_EQ(listener.blocks.load(), 2) << "the two reads before the hang, and no more";

    // The stream and the module go while the given-up thread may still be on its way out.
    host.Close(*record);
    platform::SleepMs(300);
    EXPECT_EQ(listener.callsAfterStop.load(), 0);
    EXPECT_EQ(listener.blocks.load(), 2);
}

TEST_F(CaptureTest, CaptureCanStartAgainAfterAStop) {
    const auto samples = Ramp(5, 9, kBlock);
    UseTask("wbinput_again", {samples});
    ModuleHost host;
    const IoDeviceInfo* device = host.FindInput("Dev1_wbinput_again");
    ASSERT_NE(device, nullptr);
    auto record = ModuleHost::NewRecord(IoDirectionInput, *device, 0);
    ASSERT_EQ(host.Open(*record), IoOk);
    // The record stays open across both rounds. Each round has a new listener, so Listen must
    // point the record at it before Start; the previous one no longer exists by then.
    for (int round = 0; round < 2; ++round) {
        Listener listener;
        listener.wantedBlocks = 1;
        Listen(*record, listener, 0);
        ASSERT_EQ(host.Start(*record), IoOk);
        ASSERT_TRUE(listener.enoughBlocks.Wait(30000));
        EXPECT_EQ(host.Stop(*record), IoOk);
        ASSERT_GE(listener.samples.size(), kBlock);
        // Each start loads the task afresh, so its sources begin again.
        EXPECT_EQ(std::vector<int16_t>(listener.samples.begin(), listener.samples.begin() + kBlock),
                  samples)
            << "round " << round;
    }
    host.Close(*record);
}

}  // namespace
}  // namespace nidaqtest
