// Per-block cost of one bird's whole pipeline, as the engine builds it for a bird on one side of
// a stereo input: StereoSplitter -> ClipDetector -> PeakRecorder (with its HighPassStage and its
// WavFileWriter, writing real files into a temporary folder). Every iteration is one block of
// 2048 frames, what the NI-DAQmx module delivers per read.
//
// The floor, PlainLoop, does the least any recorder must do with the same bytes: it reads the
// block's left channel out of the same buffer, scans it for its peak and writes it to a file
// with platform::File, one write per block, starting a new file every 60 s of audio (the old
// one deleted).
//
// Signals (the left channel of the input; the right one carries other songs):
// - Song: the benchmarks' synthetic song, recorded on peaks (files of about one song, kept);
// - AlwaysRecording: every block is written (threshold 1, files cut at 60 s and kept), so that
//   the pipeline writes exactly the bytes the floor writes: the fair comparison with PlainLoop;
// - Silent: the song under a threshold no sample reaches: monitoring only, no file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/song_signal.h"
#include "birds/bird.h"
#include "platform/file.h"
#include "platform/thread.h"
#include "recording/clip_detector.h"
#include "recording/peak_recorder.h"
#include "recording/stereo_splitter.h"

namespace {

namespace fs = std::filesystem;
using warblex::BirdMode;
using warblex::LongValueId;
using warblex::StringValueId;
using namespace warblex::bench;

constexpr int32_t kBlockFrames = 2048;
constexpr int64_t kSignalPeriods = 6;  // one minute of song
constexpr int64_t kSignalFrames = kSignalPeriods * kSongPeriodFrames;
constexpr int64_t kBlocks = kSignalFrames / kBlockFrames;

// One minute of interleaved stereo song: periods 0..5 on the left, 100..105 on the right.
const std::vector<int16_t>& StereoSong() {
    static const std::vector<int16_t> song = [] {
        std::vector<int16_t> left(static_cast<size_t>(kSignalFrames));
        std::vector<int16_t> right(static_cast<size_t>(kSignalFrames));
        for (int64_t p = 0; p < kSignalPeriods; ++p) {
            RenderSongPeriod(p, left.data() + p * kSongPeriodFrames);
            RenderSongPeriod(100 + p, right.data() + p * kSongPeriodFrames);
        }
        std::vector<int16_t> stereo(static_cast<size_t>(2 * kSignalFrames));
        for (int64_t i = 0; i < kSignalFrames; ++i) {
            stereo[static_cast<size_t>(2 * i)] = left[static_cast<size_t>(i)];
            stereo[static_cast<size_t>(2 * i + 1)] = right[static_cast<size_t>(i)];
        }
        return stereo;
    }();
    return song;
}

// A fresh folder under the temporary path, removed with everything in it at the end.
struct ScratchFolder {
    explicit ScratchFolder(const std::string& name)
        : path(platform::TempPath() + "warblex-bench-" +
               std::to_string(platform::CurrentThreadId()) + "-" + name) {
        fs::remove_all(path);
        fs::create_directories(path + "/temp");
        fs::create_directories(path + "/completed");
    }
    ~ScratchFolder() { fs::remove_all(path); }
    std::string path;
};

void ReportRates(benchmark::State& state) {
    const auto frames = static_cast<double>(state.iterations()) * kBlockFrames;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.SetBytesProcessed(static_cast<int64_t>(frames) * 2);
    // Audio seconds of one channel handled per second of (CPU) time.
    state.counters["realtime"] =
        benchmark::Counter(frames / kSongRate, benchmark::Counter::kIsRate);
}

enum class Signal { Song, AlwaysRecording, Silent };

void Pipeline(benchmark::State& state, Signal signal) {
    const std::vector<int16_t>& song = StereoSong();
    ScratchFolder folder("pipeline");
    warblex::Bird bird;
    bird.Settings().WriteModeDirectly(BirdMode::Active);
    bird.SetStringValue(StringValueId::Name, "Robin");
    bird.SetStringValue(StringValueId::TempPath, folder.path + "/temp");
    bird.SetStringValue(StringValueId::CompletedPath, folder.path + "/completed");
    bird.SetLongValue(LongValueId::HighPassFilter, 1);
    bird.SetLongValue(LongValueId::ClipThreshold, 32000);
    bird.SetLongValue(LongValueId::PreBufferSamples, 0);
    bird.SetLongValue(LongValueId::PeakRecordDuration, 1000);
    bird.SetLongValue(LongValueId::RecordingCutOff, 60000);
    switch (signal) {
        case Signal::Song:
            bird.SetLongValue(LongValueId::PeakThreshold, 8000);
            bird.SetLongValue(LongValueId::PeakComparator, 200);
            break;
        case Signal::AlwaysRecording:
            bird.SetLongValue(LongValueId::PeakThreshold, 1);
            bird.SetLongValue(LongValueId::PeakComparator, 1);
            break;
        case Signal::Silent:
            bird.SetLongValue(LongValueId::PeakThreshold, 32767);
            break;
    }

    warblex::PeakRecorder recorder;
    warblex::ClipDetector detector;
    warblex::StereoSplitter splitter;
    recorder.AttachBird(&bird);
    detector.Attach(&bird);
    detector.next = &recorder;
    splitter.AddLeft(&detector);
    splitter.Start();

    std::vector<int16_t> block(2 * kBlockFrames);
    int64_t index = 0;
    for (auto _ : state) {
        // The module hands the chain a buffer of its own; copy the block in as it would.
        const int16_t* from = song.data() + 2 * kBlockFrames * index;
        std::copy(from, from + 2 * kBlockFrames, block.data());
        splitter.Process(block);
        index = index + 1 == kBlocks ? 0 : index + 1;
    }
    ReportRates(state);
    state.counters["files_kept"] = bird.Statistics().filesKept.load();
    state.counters["files_discarded"] = bird.Statistics().filesDiscarded.load();
    splitter.Stop();
    bird.Settings().DetachAllListeners();
}
BENCHMARK_CAPTURE(Pipeline, Song, Signal::Song);
BENCHMARK_CAPTURE(Pipeline, AlwaysRecording, Signal::AlwaysRecording);
BENCHMARK_CAPTURE(Pipeline, Silent, Signal::Silent);

// The floor: read, scan, write.
void PlainLoop(benchmark::State& state) {
    const std::vector<int16_t>& song = StereoSong();
    ScratchFolder folder("plain");
    const std::string path = folder.path + "/temp/plain.wav";
    constexpr int64_t kBlocksPerFile = 60 * kSongRate / kBlockFrames;
    platform::File file;
    file.Open(path, platform::File::Create::Always);
    std::vector<int16_t> block(2 * kBlockFrames);
    std::vector<int16_t> mono(kBlockFrames);
    int64_t index = 0;
    int64_t inFile = 0;
    int32_t loudest = 0;
    for (auto _ : state) {
        const int16_t* from = song.data() + 2 * kBlockFrames * index;
        std::copy(from, from + 2 * kBlockFrames, block.data());
        int32_t peak = 0;
        for (int32_t i = 0; i < kBlockFrames; ++i) {
            const int32_t sample = block[static_cast<size_t>(2 * i)];
            mono[static_cast<size_t>(i)] = static_cast<int16_t>(sample);
            peak = std::max(peak, sample < 0 ? -sample : sample);
        }
        loudest = std::max(loudest, peak);
        file.Write(mono.data(), mono.size() * 2);
        if (++inFile == kBlocksPerFile) {
            // Deleted and made again rather than truncated: on ext4 a truncated and rewritten
            // file is flushed when it is closed, which the recorder's new files never are.
            file.Close();
            platform::DeleteFile(path);
            file.Open(path, platform::File::Create::New);
            inFile = 0;
        }
        index = index + 1 == kBlocks ? 0 : index + 1;
    }
    benchmark::DoNotOptimize(loudest);
    ReportRates(state);
}
BENCHMARK(PlainLoop);

}  // namespace

BENCHMARK_MAIN();
