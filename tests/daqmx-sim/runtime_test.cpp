// The exported calls, driven through small stores written by each test.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "daqmx/daqmx.h"
#include "test_support.h"

namespace {

using daqmxtest::MakeWav;

// Calls the simulated DAQmx functions as a client does. UseStore writes a TOML store into the
// test's temporary folder and names it in WARBLEX_DAQMX_STORE, which the runtime follows from the
// next call on. A task then goes through load, start, reads or writes, and clear, with the handle
// as the only link between the calls. Tasks with a fast clock deliver without waiting, so most
// tests compare sample values directly; a few use the default clock and check elapsed time or
// timeouts instead.
class Runtime : public testing::Test {
  protected:
    // Writes a store into this test's folder and points the runtime at it.
    void UseStore(const std::string& text, const std::string& name = "store.toml") {
        const auto path = dir_.Path() / name;
        daqmxtest::WriteText(path, text);
        ::setenv("WARBLEX_DAQMX_STORE", path.c_str(), 1);
    }
    // A store can name these files without a folder, because relative paths in it are taken from
    // the store's own folder.
    std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }

    static std::string Tasks() {
        char buffer[4096];
        // Errors are negative, so any result from 0 up passes.
        EXPECT_GE(DAQmxGetSysTasks(buffer, sizeof buffer), 0);
        return buffer;
    }
    static std::string Devices() {
        char buffer[4096];
        EXPECT_GE(DAQmxGetSysDevNames(buffer, sizeof buffer), 0);
        return buffer;
    }
    // Its checks are not fatal: after a failed load the caller gets a null handle and goes on with
    // it.
    static TaskHandle Load(const char* name) {
        TaskHandle task = nullptr;
        EXPECT_EQ(DAQmxLoadTask(name, &task), DAQmxSuccess) << name;
        EXPECT_NE(task, nullptr);
        return task;
    }
    // Reads n samples per channel, grouped by channel, from a started task.
    static std::vector<double> Read(TaskHandle task, int channels, int n) {
        // Prefilled with a value that the sources in these tests do not produce, so a slot that
        // the read left out shows up. Sample i of channel c ends up at index c * n + i.
        std::vector<double> buffer(static_cast<size_t>(channels * n), -99999.0);
        int32 read = -1;
        // A timeout of -1.0 waits without limit.
        EXPECT_EQ(DAQmxReadAnalogF64(task, n, -1.0, DAQmx_Val_GroupByChannel, buffer.data(),
                                     static_cast<uInt32>(buffer.size()), &read, nullptr),
                  DAQmxSuccess);
        EXPECT_EQ(read, n);
        return buffer;
    }

    daqmxtest::TempDir dir_;
};

TEST_F(Runtime, ListsDevicesAndTasksInFileOrder) {
    UseStore(R"(
[[device]]
name = "Dev1"
simulated = true
[[device]]
name = "Dev2"
[[task]]
name = "wbinput_room"
channels = ["Dev1_ai0", "Dev1_ai1"]
[[task]]
name = "wboutput_speaker"
channels = ["Dev2_ao0"]
sink = { kind = "none" }
[[task]]
name = "another"
)");
    EXPECT_EQ(Devices(), "Dev1, Dev2");
    EXPECT_EQ(Tasks(), "wbinput_room, wboutput_speaker, another");

    // Set to 7, neither of the two answers, so the checks prove that the call wrote the variable.
    bool32 simulated = 7;
    EXPECT_EQ(DAQmxGetDevIsSimulated("Dev1", &simulated), DAQmxSuccess);
    EXPECT_EQ(simulated, 1u);
    // Dev2 has no simulated entry in the store, which counts as not simulated.
    EXPECT_EQ(DAQmxGetDevIsSimulated("Dev2", &simulated), DAQmxSuccess);
    EXPECT_EQ(simulated, 0u);
    simulated = 7;
    EXPECT_EQ(DAQmxGetDevIsSimulated("Dev9", &simulated), DAQmxErrorNoSuchDevice);
    // An unknown device is an error and also resets the answer to 0, so a caller that ignores the
    // status does not keep the old value.
    EXPECT_EQ(simulated, 0u);

    TaskHandle task = Load("wbinput_room");
    EXPECT_EQ(DAQmxSetReadReadAllAvailSamp(task, 1), DAQmxSuccess);
    char channels[4096];
    // Filled with x to the end, so the comparison below holds only if the call wrote the
    // terminator itself.
    std::fill(std::begin(channels), std::end(channels), 'x');
    EXPECT_EQ(DAQmxGetTaskChannels(task, channels, sizeof channels), DAQmxSuccess);
    EXPECT_STREQ(channels, "Dev1_ai0, Dev1_ai1");
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
}

TEST_F(Runtime, TextBuffersThatAreTooSmall) {
    UseStore("[[task]]\nname = \"abcdef\"\n");
    EXPECT_EQ(DAQmxGetSysTasks(nullptr, 0), 7);  // the size needed, terminator included
    char buffer[7];
    // Six letters and the terminator fit into 7 bytes exactly.
    EXPECT_EQ(DAQmxGetSysTasks(buffer, 7), DAQmxSuccess);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(DAQmxGetSysTasks(buffer, 6), DAQmxErrorBufferTooSmall);
    // A buffer one byte short is left as an empty string, not as a cut-off list.
    EXPECT_STREQ(buffer, "");
    // Null asks for the size only together with a size of 0; with any other size it is an invalid
    // argument.
    EXPECT_EQ(DAQmxGetSysTasks(nullptr, 6), DAQmxErrorInvalidArgument);
}

TEST_F(Runtime, ErrorsOfHandlesAndCalls) {
    UseStore(R"(
[[task]]
name = "in"
clock = "fast"
channels = ["D_ai0", "D_ai1"]
[[task]]
name = "out"
clock = "fast"
channels = ["D_ao0"]
sink = { kind = "none" }
)");
    TaskHandle task = nullptr;
    EXPECT_EQ(DAQmxLoadTask("missing", &task), DAQmxErrorNoSuchTask);
    EXPECT_EQ(task, nullptr);
    EXPECT_EQ(DAQmxLoadTask(nullptr, &task), DAQmxErrorInvalidArgument);

    TaskHandle in = Load("in");
    TaskHandle out = Load("out");
    double buffer[8];
    int32 count = -1;
    EXPECT_EQ(DAQmxReadAnalogF64(in, 4, -1.0, 0, buffer, 8, &count, nullptr),
              DAQmxErrorTaskNotStarted);
    // Started from -1, so this shows that a failed read still sets the count, to 0.
    EXPECT_EQ(count, 0);
    // The third argument, 0, turns the automatic start off, so a write to a task that was not
    // started is refused.
    EXPECT_EQ(DAQmxWriteAnalogF64(out, 1, 0, -1.0, 0, buffer, &count, nullptr),
              DAQmxErrorTaskNotStarted);
    ASSERT_EQ(DAQmxStartTask(in), DAQmxSuccess);
    // The size is checked over all channels: 5 samples of 2 channels need 10 places and the buffer
    // has 8. The read of 4 further down needs exactly 8 and passes.
    EXPECT_EQ(DAQmxReadAnalogF64(in, 5, -1.0, 0, buffer, 8, &count, nullptr),
              DAQmxErrorBufferTooSmall);
    EXPECT_EQ(DAQmxReadAnalogF64(in, 0, -1.0, 0, buffer, 8, &count, nullptr),
              DAQmxErrorInvalidArgument);
    // Layout 2 is neither by channel, 0, nor by scan, 1.
    EXPECT_EQ(DAQmxReadAnalogF64(in, 4, -1.0, 2, buffer, 8, &count, nullptr),
              DAQmxErrorInvalidArgument);
    EXPECT_EQ(DAQmxReadAnalogF64(in, 4, -1.0, 0, buffer, 8, &count, nullptr), DAQmxSuccess);
    // The count is per channel: 4, although 8 values were written to the buffer.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(DAQmxWriteAnalogF64(in, 1, 1, -1.0, 0, buffer, &count, nullptr),
              DAQmxErrorWrongDirection);
    // With the automatic start on, this write starts the task itself. The read after it therefore
    // fails for its direction and not because the task is stopped.
    EXPECT_EQ(DAQmxWriteAnalogF64(out, 1, 1, -1.0, 0, buffer, &count, nullptr), DAQmxSuccess);
    EXPECT_EQ(DAQmxReadAnalogF64(out, 1, -1.0, 0, buffer, 8, &count, nullptr),
              DAQmxErrorWrongDirection);
    EXPECT_EQ(DAQmxStopTask(in), DAQmxSuccess);
    EXPECT_EQ(DAQmxReadAnalogF64(in, 4, -1.0, 0, buffer, 8, &count, nullptr),
              DAQmxErrorTaskNotStarted);

    EXPECT_EQ(DAQmxClearTask(in), DAQmxSuccess);
    EXPECT_EQ(DAQmxClearTask(out), DAQmxSuccess);
    // A cleared handle, and one never handed out, are refused and never dereferenced.
    for (TaskHandle gone : {in, out, reinterpret_cast<TaskHandle>(0x12345678), TaskHandle{}}) {
        EXPECT_EQ(DAQmxStartTask(gone), DAQmxErrorInvalidTask);
        EXPECT_EQ(DAQmxStopTask(gone), DAQmxErrorInvalidTask);
        EXPECT_EQ(DAQmxClearTask(gone), DAQmxErrorInvalidTask);
        EXPECT_EQ(DAQmxSetReadReadAllAvailSamp(gone, 1), DAQmxErrorInvalidTask);
        EXPECT_EQ(DAQmxGetTaskChannels(gone, reinterpret_cast<char*>(buffer), 8),
                  DAQmxErrorInvalidTask);
        EXPECT_EQ(DAQmxReadAnalogF64(gone, 4, -1.0, 0, buffer, 8, &count, nullptr),
                  DAQmxErrorInvalidTask);
        EXPECT_EQ(DAQmxWriteAnalogF64(gone, 1, 1, -1.0, 0, buffer, &count, nullptr),
                  DAQmxErrorInvalidTask);
    }
}

TEST_F(Runtime, WavSourceGivesExactSamplesThenSilenceOrALoop) {
    // Stereo file: left 10, 11, 12; right -1, -2, -3 (interleaved).
    daqmxtest::WriteBytes(Path("room.wav"), MakeWav(2, 44100, {10, -1, 11, -2, 12, -3}));
    UseStore(R"(
[[task]]
name = "in"
clock = "fast"
channels = ["D_ai0", "D_ai1", "D_ai2"]
  [[task.source]]
  kind = "wav"
  path = "room.wav"
  file_channel = 1
  [[task.source]]
  kind = "wav"
  path = "room.wav"
  loop = true
)");
    TaskHandle task = Load("in");
    ASSERT_EQ(DAQmxStartTask(task), DAQmxSuccess);
    // Channel by channel: file_channel = 1 picks the right-hand samples, the second source falls
    // back to file channel 0, and D_ai2 has no source at all.
    const std::vector<double> block = Read(task, 3, 4);
    EXPECT_EQ(block, (std::vector<double>{-1, -2, -3, 0,   // file channel 1, then silence
                                          10, 11, 12, 10,  // file channel 0, looping
                                          0, 0, 0, 0}));   // no source: silence
    // The second read goes on at sample 4. The looping channel has 3 samples, and 4 % 3 = 1, so it
    // continues with 11 and 12; the channel that ran out stays silent.
    const std::vector<double> next = Read(task, 3, 2);
    EXPECT_EQ(next, (std::vector<double>{0, 0, 11, 12, 0, 0}));
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
}

TEST_F(Runtime, ALoadReadsAWavSourceThatChangedSinceTheLastLoad) {
    daqmxtest::WriteBytes(Path("room.wav"), MakeWav(1, 44100, {1, 2}));
    UseStore(R"(
[[task]]
name = "in"
clock = "fast"
channels = ["D_ai0"]
source = [{ kind = "wav", path = "room.wav" }]
)");
    TaskHandle before = Load("in");
    // Replaced between the two loads, under the same name and with the store unchanged.
    daqmxtest::WriteBytes(Path("room.wav"), MakeWav(1, 44100, {7, 8, 9}));
    TaskHandle after = Load("in");
    ASSERT_EQ(DAQmxStartTask(before), DAQmxSuccess);
    ASSERT_EQ(DAQmxStartTask(after), DAQmxSuccess);
    // The first task holds the two samples read at its load and then silence, so neither the new
    // values nor the new length reach it.
    EXPECT_EQ(Read(before, 1, 3), (std::vector<double>{1, 2, 0}));  // as it was loaded
    EXPECT_EQ(Read(after, 1, 3), (std::vector<double>{7, 8, 9}));
    EXPECT_EQ(DAQmxClearTask(before), DAQmxSuccess);
    EXPECT_EQ(DAQmxClearTask(after), DAQmxSuccess);
}

TEST_F(Runtime, ToneValuesInBothLayouts) {
    UseStore(R"(
[[task]]
name = "in"
clock = "fast"
rate = 8000
channels = ["D_ai0", "D_ai1"]
  [[task.source]]
  kind = "tone"
  frequency = 1000
  amplitude = 12000
  [[task.source]]
  kind = "tone"
  frequency = 250.5
  amplitude = 300.25
)");
    const double pi = std::numbers::pi;
    // The exact sine for sample n of a channel, with the frequency and amplitude of the store and
    // phase 0 at sample 0.
    auto expected = [&](int channel, int n) {
        return channel == 0 ? 12000.0 * std::sin(2 * pi * 1000.0 * n / 8000.0)
                            : 300.25 * std::sin(2 * pi * 250.5 * n / 8000.0);
    };
    TaskHandle task = Load("in");
    ASSERT_EQ(DAQmxStartTask(task), DAQmxSuccess);
    const int n = 100;
    const std::vector<double> grouped = Read(task, 2, n);
    std::vector<double> scans(2 * n);
    int32 read = 0;
    // This second read continues at sample 100, which is why it is compared with expected(c, n +
    // i). At 1000 Hz and 8000 samples a second that is 12.5 periods on, so a read that began again
    // at 0 would have the wrong sign.
    ASSERT_EQ(DAQmxReadAnalogF64(task, n, -1.0, DAQmx_Val_GroupByScanNumber, scans.data(),
                                 static_cast<uInt32>(scans.size()), &read, nullptr),
              DAQmxSuccess);
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 2; ++c) {
            // Grouped by channel, a channel's samples are adjacent, at c * n + i; grouped by scan,
            // the two channels alternate, at i * 2 + c.
            EXPECT_NEAR(grouped[c * n + i], expected(c, i), 1e-6) << c << " " << i;
            EXPECT_NEAR(scans[i * 2 + c], expected(c, n + i), 1e-6) << c << " " << i;
        }
    }
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
}

// Reads `count` samples of channel 0 of a started fast task in blocks of 2048.
std::vector<double> ReadAll(TaskHandle task, size_t count) {
    std::vector<double> all;
    std::vector<double> block(2048);
    while (all.size() < count) {
        int32 read = 0;
        EXPECT_EQ(DAQmxReadAnalogF64(task, 2048, -1.0, 0, block.data(), 2048, &read, nullptr), 0);
        all.insert(all.end(), block.begin(), block.end());
    }
    // The loop reads whole blocks, so the task may have run past the count. For 5000 samples it
    // reads three blocks, 6144 samples, and drops the last 1144 here.
    all.resize(count);
    return all;
}

TEST_F(Runtime, NoiseAndSongAreDeterministicPerSeedAndOffset) {
    UseStore(R"(
[[task]]
name = "noise_a"
clock = "fast"
channels = ["D_ai0"]
source = [{ kind = "noise", amplitude = 1000, seed = 5 }]
[[task]]
name = "noise_offset"
clock = "fast"
offset = 100
channels = ["D_ai0"]
source = [{ kind = "noise", amplitude = 1000, seed = 5 }]
[[task]]
name = "noise_b"
clock = "fast"
channels = ["D_ai0"]
source = [{ kind = "noise", amplitude = 1000, seed = 6 }]
[[task]]
name = "song_a"
clock = "fast"
channels = ["D_ai0"]
source = [{ kind = "song", seed = 1, songs_per_minute = 12 }]
[[task]]
name = "song_b"
clock = "fast"
channels = ["D_ai0"]
source = [{ kind = "song", seed = 2, songs_per_minute = 12 }]
)");
    // Each call loads the task anew, so its signal begins at the task's first sample again.
    auto signal = [&](const char* name, size_t count) {
        TaskHandle task = Load(name);
        EXPECT_EQ(DAQmxStartTask(task), DAQmxSuccess);
        std::vector<double> samples = ReadAll(task, count);
        EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
        return samples;
    };
    const std::vector<double> noise = signal("noise_a", 5000);
    EXPECT_EQ(signal("noise_a", 5000), noise);
    EXPECT_NE(signal("noise_b", 5000), noise);
    const std::vector<double> shifted = signal("noise_offset", 4900);
    // An offset of 100 makes sample 0 of this task sample 100 of the unshifted one. 4900 samples
    // are read so that the comparison ends with the 5000 of the other.
    EXPECT_TRUE(std::equal(shifted.begin(), shifted.end(), noise.begin() + 100));
    double sum = 0.0;
    std::set<double> distinct;
    for (double x : noise) {
        EXPECT_LE(std::abs(x), 1000.0);
        sum += x;
        distinct.insert(x);
    }
    // The seed is fixed, so the mean is the same on each run and the bound cannot fail by chance.
    EXPECT_LT(std::abs(sum / noise.size()), 50.0);  // centred on 0
    // Nearly every one of the 5000 values must differ, which rules out a short repeating pattern.
    EXPECT_GT(distinct.size(), 4900u);

    // Two song periods of 5 s each at 44100 Hz.
    const size_t tenSeconds = 441000;
    const std::vector<double> song = signal("song_a", tenSeconds);
    EXPECT_EQ(signal("song_a", tenSeconds), song);
    EXPECT_NE(signal("song_b", tenSeconds), song);
    for (size_t period = 0; period < 2; ++period) {
        // Twelve songs a minute make a period of 60 / 12 = 5 s or 220500 samples, so the two
        // periods start at samples 0 and 220500.
        const auto begin = song.begin() + static_cast<long>(period * tenSeconds / 2);
        const auto end = begin + static_cast<long>(tenSeconds / 2);
        double peak = 0.0;
        size_t silent = 0;
        for (auto it = begin; it != end; ++it) {
            peak = std::max(peak, std::abs(*it));
            // Compared with exactly 0.0: the gaps between songs have to be true silence, not low
            // noise.
            silent += *it == 0.0 ? 1 : 0;
        }
        EXPECT_GT(peak, 8000.0) << "period " << period;  // loud enough to trigger a recorder
        EXPECT_LE(peak, 20000.0);
        // A quarter of the ten seconds is 110250 samples, half of one period.
        EXPECT_GT(silent, tenSeconds / 4) << "period " << period;  // mostly silence between songs
    }
}

TEST_F(Runtime, RealtimeReadsArePacedAndFastReadsAreNot) {
    UseStore(R"(
[[task]]
name = "slow"
channels = ["D_ai0"]
[[task]]
name = "fast"
clock = "fast"
channels = ["D_ai0"]
)");
    TaskHandle slow = Load("slow");
    ASSERT_EQ(DAQmxStartTask(slow), DAQmxSuccess);
    const auto start = std::chrono::steady_clock::now();
    Read(slow, 1, 2048);
    Read(slow, 1, 2048);
    // Two blocks take 93 ms of signal time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_EQ(DAQmxClearTask(slow), DAQmxSuccess);

    TaskHandle fast = Load("fast");
    ASSERT_EQ(DAQmxStartTask(fast), DAQmxSuccess);
    const auto fastStart = std::chrono::steady_clock::now();
    ReadAll(fast, 2048 * 200);  // 9 s of signal
    // Less than half of the signal's 9.3 s, so paced reads would fail even on a fast machine.
    EXPECT_LT(std::chrono::steady_clock::now() - fastStart, std::chrono::seconds(4));
    EXPECT_EQ(DAQmxClearTask(fast), DAQmxSuccess);
}

TEST_F(Runtime, AFastSpanComesAtOnceAndTheClockGoesOnFromItsEnd) {
    // 200 samples a second, so a paced read of 100 is due half a second after the last one.
    std::vector<int16_t> file(400);
    // Each sample holds its position plus 1, so the ends of a block tell which part of the file it
    // came from, and no sample looks like silence.
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<int16_t>(i + 1);
    daqmxtest::WriteBytes(Path("night.wav"), MakeWav(1, 44100, file));
    UseStore(R"(
[[task]]
name = "replay"
rate = 200
offset = -100
fast_span = [0, 300]
channels = ["D_ai0"]
  [[task.source]]
  kind = "wav"
  path = "night.wav"
)");
    // The offset of -100 puts 100 samples of silence before the file. The fast span covers
    // positions 0 to 299, and the file's samples are taken one for one at the task's rate of 200,
    // whatever rate its header gives.
    TaskHandle task = Load("replay");
    ASSERT_EQ(DAQmxStartTask(task), DAQmxSuccess);
    std::vector<double> buffer(100);
    int32 read = -1;
    auto readWithin = [&](double timeout) {
        return DAQmxReadAnalogF64(task, 100, timeout, DAQmx_Val_GroupByChannel, buffer.data(), 100,
                                  &read, nullptr);
    };
    // This block is due after half a second, well within the limit of 5 s.
    ASSERT_EQ(readWithin(5.0), DAQmxSuccess);  // before the file: paced, silence
    EXPECT_EQ(buffer, std::vector<double>(100, 0.0));
    for (int n = 0; n < 3; ++n) {
        // A paced block would need 0.5 s and run into the limit of 0.01 s, so success shows that
        // the span is not paced. The three blocks hold 1 to 100, 101 to 200 and 201 to 300.
        ASSERT_EQ(readWithin(0.01), DAQmxSuccess) << n;
        EXPECT_EQ(buffer.front(), 100.0 * n + 1) << n;
        EXPECT_EQ(buffer.back(), 100.0 * n + 100) << n;
    }
    // Position 300 is past the span. The block is due half a second after the span's end, not at
    // once to catch up with the time already elapsed.
    EXPECT_EQ(readWithin(0.01), DAQmxErrorTimeout);  // after the span: paced again
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
}

TEST_F(Runtime, ReadTimesOutWhenTheSamplesAreLate) {
    UseStore("[[task]]\nname = \"slow\"\nrate = 100\nchannels = [\"D_ai0\"]\n");
    TaskHandle task = Load("slow");
    ASSERT_EQ(DAQmxStartTask(task), DAQmxSuccess);
    double buffer[1000];
    int32 read = -1;
    // 1000 samples at 100 Hz take 10 s; the limit is 0.05 s.
    EXPECT_EQ(DAQmxReadAnalogF64(task, 1000, 0.05, 0, buffer, 1000, &read, nullptr),
              DAQmxErrorTimeout);
    // A timeout delivers nothing, not the few samples that are already due.
    EXPECT_EQ(read, 0);
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
}

TEST_F(Runtime, InjectedFaults) {
    UseStore(R"(
[[task]]
name = "load"
faults = { load_fails = true }
[[task]]
name = "start"
faults = { start_fails = true }
[[task]]
name = "reads"
clock = "fast"
channels = ["D_ai0"]
faults = { read_fails_every = 3 }
[[task]]
name = "writes"
clock = "fast"
channels = ["D_ao0"]
sink = { kind = "none" }
faults = { write_fails = true }
)");
    TaskHandle task = nullptr;
    EXPECT_EQ(DAQmxLoadTask("load", &task), DAQmxErrorLoadFailed);
    // A failed load leaves the caller without a handle, so there is nothing to clear.
    EXPECT_EQ(task, nullptr);

    task = Load("start");
    // Here the load succeeds and only the start fails, so the handle is valid and still has to be
    // cleared.
    EXPECT_EQ(DAQmxStartTask(task), DAQmxErrorStartFailed);
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);

    task = Load("reads");
    ASSERT_EQ(DAQmxStartTask(task), DAQmxSuccess);
    double buffer[16];
    std::vector<int32> statuses;
    // Seven reads go through two full rounds of the fault: the third and the sixth fail, and those
    // after them succeed again without a restart.
    for (int i = 0; i < 7; ++i) {
        int32 read = 0;
        statuses.push_back(DAQmxReadAnalogF64(task, 16, -1.0, 0, buffer, 16, &read, nullptr));
    }
    EXPECT_EQ(statuses,
              (std::vector<int32>{0, 0, DAQmxErrorReadFailed, 0, 0, DAQmxErrorReadFailed, 0}));
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);

    task = Load("writes");
    int32 written = -1;
    // The task was not started, so the automatic start is on; without it the status would be that
    // of a stopped task and not the injected fault.
    EXPECT_EQ(DAQmxWriteAnalogF64(task, 4, 1, -1.0, 0, buffer, &written, nullptr),
              DAQmxErrorWriteFailed);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
}

TEST_F(Runtime, AHungReadWakesWithAnErrorWhenTheTaskIsCleared) {
    UseStore(R"(
[[task]]
name = "hangs"
clock = "fast"
channels = ["D_ai0", "D_ai1"]
faults = { read_hangs_after = 2 }
)");
    TaskHandle task = Load("hangs");
    ASSERT_EQ(DAQmxStartTask(task), DAQmxSuccess);
    // The store lets two reads through before the hang, and these two use them up.
    Read(task, 2, 2048);
    Read(task, 2, 2048);
    std::atomic<bool> returned{false};
    // Starts at 1 because DAQmx error codes are negative and success is 0, so a value left over
    // from here cannot pass for a result.
    std::atomic<int32> status{1};
    std::thread reader([&] {
        std::vector<double> buffer(2 * 2048);
        int32 read = -1;
        status = DAQmxReadAnalogF64(task, 2048, -1.0, 0, buffer.data(), 4096, &read, nullptr);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The task is fast, so a read that did not hang would have returned long before these 100 ms
    // were over.
    EXPECT_FALSE(returned);  // the third read hangs
    EXPECT_EQ(DAQmxStopTask(task), DAQmxSuccess);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);  // a stop does not end the hang
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
    // Possible only after the clear: the read has no timeout, so nothing else would end it and the
    // join would wait for good.
    reader.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(status, DAQmxErrorTaskCleared);
}

TEST_F(Runtime, ClearingWakesARealtimeReadOfAnotherThread) {
    UseStore("[[task]]\nname = \"slow\"\nrate = 10\nchannels = [\"D_ai0\"]\n");
    TaskHandle task = Load("slow");
    ASSERT_EQ(DAQmxStartTask(task), DAQmxSuccess);
    std::atomic<int32> status{1};
    std::thread reader([&] {
        double buffer[1000];
        // The pointer for the number of samples read may be null.
        status = DAQmxReadAnalogF64(task, 1000, -1.0, 0, buffer, 1000, nullptr, nullptr);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Timed from the clear on, so the limit covers just the wake-up and the join.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
    reader.join();  // 1000 samples at 10 Hz would take 100 s
    // A wide limit for slow machines, but still far below the 100 s of an undisturbed read.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(status, DAQmxErrorTaskCleared);
}

TEST_F(Runtime, WrittenSamplesLandInTheSinkRoundedAndClipped) {
    UseStore(R"(
[[task]]
name = "wboutput_speaker"
clock = "fast"
channels = ["Dev1_ao0"]
sink = { kind = "wav", path = "played.wav" }
[[task]]
name = "stereo"
clock = "fast"
rate = 8000
channels = ["Dev1_ao0", "Dev1_ao1"]
sink = { kind = "wav", path = "stereo.wav" }
)");
    TaskHandle task = Load("wboutput_speaker");
    ASSERT_EQ(DAQmxStartTask(task), DAQmxSuccess);
    // 44101 samples in two chunks; values are whole numbers, as the player writes them.
    std::vector<double> samples(44101);
    std::vector<int16_t> expected(44101);
    for (size_t i = 0; i < samples.size(); ++i) {
        // A step of 7919, which is odd, modulo 65536 spreads the values over the whole 16-bit
        // range without an early repeat: sample 0 is -32768, sample 1 is -24849.
        expected[i] = static_cast<int16_t>(static_cast<int>(i * 7919 % 65536) - 32768);
        samples[i] = expected[i];
    }
    int32 written = 0;
    ASSERT_EQ(DAQmxWriteAnalogF64(task, 44100, 0, -1.0, 0, samples.data(), &written, nullptr),
              DAQmxSuccess);
    EXPECT_EQ(written, 44100);
    // Compared while the task is still open, so the file, with the sizes in its header, must be
    // complete after each write and not just after the clear. The end() - 1 leaves out the sample
    // that has not been written yet.
    EXPECT_EQ(daqmxtest::ReadBytes(Path("played.wav")),
              MakeWav(1, 44100, std::vector<int16_t>(expected.begin(), expected.end() - 1)));
    ASSERT_EQ(DAQmxWriteAnalogF64(task, 1, 0, -1.0, 0, samples.data() + 44100, &written, nullptr),
              DAQmxSuccess);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(daqmxtest::ReadBytes(Path("played.wav")), MakeWav(1, 44100, expected));
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);

    // A later load appends to the same sink.
    task = Load("wboutput_speaker");
    // Halves round away from zero, so 2.5 becomes 3 and not the even 2. Values beyond 16 bits are
    // clipped to 32767 and -32768, and a value that is not a number becomes 0.
    const double more[] = {1.4, -1.6, 40000.0, -40000.0, 2.5, NAN};
    // The newly loaded task has not been started, so the automatic start is on.
    ASSERT_EQ(DAQmxWriteAnalogF64(task, 6, 1, -1.0, 0, more, &written, nullptr), DAQmxSuccess);
    expected.insert(expected.end(), {1, -2, 32767, -32768, 3, 0});
    EXPECT_EQ(daqmxtest::ReadBytes(Path("played.wav")), MakeWav(1, 44100, expected));
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);

    // Two channels, grouped by channel and by scan.
    task = Load("stereo");
    ASSERT_EQ(DAQmxStartTask(task), DAQmxSuccess);
    // By channel, the first three values belong to channel 0 and the rest to channel 1; by scan,
    // the values come in pairs. The file interleaves both writes alike: 1, -1, 2, -2 and so on.
    const double grouped[] = {1, 2, 3, -1, -2, -3};
    const double scans[] = {4, -4, 5, -5};
    ASSERT_EQ(
        DAQmxWriteAnalogF64(task, 3, 0, -1.0, DAQmx_Val_GroupByChannel, grouped, &written, nullptr),
        DAQmxSuccess);
    ASSERT_EQ(DAQmxWriteAnalogF64(task, 2, 0, -1.0, DAQmx_Val_GroupByScanNumber, scans, &written,
                                  nullptr),
              DAQmxSuccess);
    EXPECT_EQ(daqmxtest::ReadBytes(Path("stereo.wav")),
              MakeWav(2, 8000, {1, -1, 2, -2, 3, -3, 4, -4, 5, -5}));
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
}

TEST_F(Runtime, RealtimeWritesTakeThePlayingTime) {
    UseStore(R"(
[[task]]
name = "out"
rate = 1000
channels = ["D_ao0"]
sink = { kind = "none" }
)");
    TaskHandle task = Load("out");
    ASSERT_EQ(DAQmxStartTask(task), DAQmxSuccess);
    std::vector<double> chunk(100);  // 0.1 s each
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(DAQmxWriteAnalogF64(task, 100, 0, -1.0, 0, chunk.data(), nullptr, nullptr),
                  DAQmxSuccess);
    }
    // Three chunks play for 300 ms. The bound lies above the 200 ms of two, so each of the three
    // writes has to take its time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
}

struct BrokenStore {
    const char* text;   // nullptr: the file is missing
    const char* where;  // what stderr must name after the file name
};

// GoogleTest uses this to show the parameter in its messages; without it the struct would be
// printed as raw bytes.
std::ostream& operator<<(std::ostream& out, const BrokenStore& broken) {
    return out << (broken.text ? "malformed" : "missing") << " " << broken.where;
}

class RuntimeBrokenStore : public Runtime, public testing::WithParamInterface<BrokenStore> {};

TEST_P(RuntimeBrokenStore, ActsAsIfEmptyAndSaysWhyOnce) {
    const BrokenStore& broken = GetParam();
    const std::string path = Path("broken.toml");
    if (broken.text) {
        daqmxtest::WriteText(path, broken.text);
    }
    ::setenv("WARBLEX_DAQMX_STORE", path.c_str(), 1);
    // The capture spans all three calls, because the reason may be given once only, although each
    // call meets the same broken store.
    testing::internal::CaptureStderr();
    const std::string devices = Devices();
    const std::string tasks = Tasks();
    TaskHandle task = nullptr;
    // Two of the stores do define wbinput_a. It must not be found there either: an error anywhere
    // drops the whole store, not just the part that contains it.
    const int32 load = DAQmxLoadTask("wbinput_a", &task);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(devices, "");
    EXPECT_EQ(tasks, "");
    EXPECT_EQ(load, DAQmxErrorNoSuchTask);
    // The message has to give the full path and, for malformed text, the line: 5 for the rate that
    // is a string, 3 for the array that is never closed.
    EXPECT_NE(message.find(path + broken.where), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RuntimeBrokenStore,
    testing::Values(BrokenStore{nullptr, ": cannot be read"},
                    BrokenStore{"[[device]]\nname = \"Dev1\"\n[[task]]\nname = \"wbinput_a\"\n"
                                "rate = \"fast\"\n",
                                ":5:"},
                    BrokenStore{"[[task]]\nname = \"wbinput_a\"\nchannels = [\n", ":3:"}));

TEST_F(Runtime, RereadsTheStoreWhenItsNameOrContentChanges) {
    UseStore("[[task]]\nname = \"first\"\n", "a.toml");
    EXPECT_EQ(Tasks(), "first");
    UseStore("[[task]]\nname = \"second\"\n", "b.toml");
    EXPECT_EQ(Tasks(), "second");
    // The same file name as before, so only the changed content can make the runtime read it
    // again.
    UseStore("[[task]]\nname = \"second\"\n[[task]]\nname = \"third\"\n", "b.toml");
    EXPECT_EQ(Tasks(), "second, third");
}

TEST_F(Runtime, ALoadedTaskKeepsItsSettingsWhenTheStoreChanges) {
    UseStore(
        "[[task]]\nname = \"t\"\nclock = \"fast\"\nchannels = [\"D_ai0\"]\n"
        "source = [{ kind = \"tone\", frequency = 100, amplitude = 1000 }]\n",
        "a.toml");
    TaskHandle task = Load("t");
    UseStore("[[task]]\nname = \"other\"\n", "b.toml");
    EXPECT_EQ(Tasks(), "other");
    ASSERT_EQ(DAQmxStartTask(task), DAQmxSuccess);
    const std::vector<double> block = Read(task, 1, 200);
    // At 44100 samples a second a 100 Hz tone has a period of 441 samples. Sample 110 is a quarter
    // of it and close to the peak of 1000, so silence could not pass.
    EXPECT_NEAR(block[110], 1000.0 * std::sin(2 * std::numbers::pi * 100.0 * 110 / 44100.0), 1e-6);
    EXPECT_EQ(DAQmxClearTask(task), DAQmxSuccess);
}

TEST_F(Runtime, AWavSourceThatCannotBeReadFailsTheLoad) {
    // The bytes start like a WAV file but end after the first 8, so there is no format and no data
    // to read.
    daqmxtest::WriteBytes(Path("eight_bit.wav"), {'R', 'I', 'F', 'F', 0, 0, 0, 0});
    UseStore(R"(
[[task]]
name = "missing"
channels = ["D_ai0"]
source = [{ kind = "wav", path = "nothing.wav" }]
[[task]]
name = "bad"
channels = ["D_ai0"]
source = [{ kind = "wav", path = "eight_bit.wav" }]
)");
    for (const char* name : {"missing", "bad"}) {
        TaskHandle task = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_EQ(DAQmxLoadTask(name, &task), DAQmxErrorLoadFailed);
        // The message on stderr must name the file, since the status is the same for a missing
        // file and for a bad one.
        EXPECT_NE(testing::internal::GetCapturedStderr().find(".wav"), std::string::npos);
        EXPECT_EQ(task, nullptr);
    }
}

TEST_F(Runtime, TasksReadInParallelThreads) {
    UseStore(R"(
[[task]]
name = "a"
clock = "fast"
channels = ["D_ai0"]
source = [{ kind = "noise", amplitude = 100, seed = 1 }]
[[task]]
name = "b"
clock = "fast"
channels = ["D_ai0"]
source = [{ kind = "noise", amplitude = 100, seed = 1 }]
)");
    // Sized before the threads start: each thread writes its own element, so they need no lock and
    // the vector does not move.
    std::vector<std::vector<double>> results(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value; by reference, the threads would see it change as the
        // loop goes on.
        threads.emplace_back([&, i] {
            TaskHandle task = nullptr;
            if (DAQmxLoadTask(i % 2 ? "a" : "b", &task) != 0 || DAQmxStartTask(task) != 0) {
                // Leaves the result empty, which the checks after the join report as a failure.
                return;
            }
            results[i] = ReadAll(task, 2048 * 20);
            DAQmxClearTask(task);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // Checked first, because four empty results would also be equal to each other.
    ASSERT_EQ(results[0].size(), 2048u * 20);
    for (int i = 1; i < 4; ++i) {
        // Tasks a and b have the same seed and amplitude, so the four signals must be identical,
        // whether two threads loaded the same task or different ones.
        EXPECT_EQ(results[i], results[0]);
    }
}

TEST(RuntimeErrorText, EveryCodeHasItsOwnText) {
    const int32 codes[] = {DAQmxSuccess,
                           DAQmxErrorNoSuchTask,
                           DAQmxErrorInvalidTask,
                           DAQmxErrorBufferTooSmall,
                           DAQmxErrorTaskNotStarted,
                           DAQmxErrorReadFailed,
                           DAQmxErrorWriteFailed,
                           DAQmxErrorNoSuchDevice,
                           DAQmxErrorLoadFailed,
                           DAQmxErrorStartFailed,
                           DAQmxErrorInvalidArgument,
                           DAQmxErrorTaskCleared,
                           DAQmxErrorWrongDirection,
                           DAQmxErrorTimeout,
                           DAQmxErrorInternal,
                           DAQmxErrorSamplesNoLongerAvailable};
    char unknown[256];
    // The code -1 is not in the list, so its text is the fallback that the listed codes must not
    // get.
    ASSERT_EQ(DAQmxGetErrorString(-1, unknown, sizeof unknown), DAQmxSuccess);
    std::set<std::string> texts;
    std::set<int32> distinct;
    for (int32 code : codes) {
        char text[256];
        ASSERT_EQ(DAQmxGetErrorString(code, text, sizeof text), DAQmxSuccess);
        EXPECT_STRNE(text, unknown) << code;
        // insert reports false in second if the text is already there, so two codes that share a
        // text fail here; the next line does the same for the code values.
        EXPECT_TRUE(texts.insert(text).second) << code;
        EXPECT_TRUE(distinct.insert(code).second) << code;
        EXPECT_LE(code, 0);
    }
    char tiny[4];
    // Unlike the list of tasks, an error text is cut to fit and the call still succeeds: 4 bytes
    // hold 3 letters and the terminator.
    EXPECT_EQ(DAQmxGetErrorString(DAQmxErrorTimeout, tiny, sizeof tiny), DAQmxSuccess);
    EXPECT_EQ(std::string(tiny).size(), 3u);
}

}  // namespace
