// Per-block cost of a peak recorder that is monitoring (no peak in the signal), for several
// pre-buffer lengths. With the ring pre-buffer the cost must not grow with the window.
#include <benchmark/benchmark.h>

#include <vector>

#include "birds/bird.h"
#include "recording/peak_recorder.h"

namespace {

using warblex::BirdMode;
using warblex::LongValueId;

void PeakRecorderBlock(benchmark::State& state) {
    const int32_t preBufferSamples = static_cast<int32_t>(state.range(0));
    constexpr int32_t kBlockSamples = 2048;  // what the NI-DAQmx module delivers
    warblex::Bird bird;
    bird.Settings().WriteModeDirectly(BirdMode::Active);
    bird.Settings().SetLongValue(LongValueId::PreBufferSamples, preBufferSamples);
    bird.Settings().SetLongValue(LongValueId::PeakThreshold, 32767);
    warblex::PeakRecorder recorder;
    recorder.AttachBird(&bird);
    recorder.Start();
    std::vector<int16_t> block(kBlockSamples);
    for (int32_t i = 0; i < kBlockSamples; ++i)
        block[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    for (auto _ : state) {
        recorder.Process(block);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBlockSamples * 2);
    state.counters["preBufferSamples"] = preBufferSamples;
}
BENCHMARK(PeakRecorderBlock)->Arg(0)->Arg(44100)->Arg(5292000);

}  // namespace

BENCHMARK_MAIN();
