#pragma once

#include <memory>
#include <vector>

#include "recording/recorder.h"
#include "tests/recording/bird_fixture.h"

namespace warblex::test {

// Birds and their recorders for one test, torn down in the safe order: listeners leave the
// chains before recorders go, recorders before birds, birds before their folders.
class RecorderRig {
  public:
    ~RecorderRig();

    // A bird named `name` with a recorder of type R attached, listening and started.
    template <typename R>
    R& Add(const std::string& name, int32_t mode, int32_t preBufferSamples = 0) {
        birds.push_back(std::make_unique<TestBird>(folder, name, mode));
        Bird& bird = birds.back()->bird;
        bird.Settings().SetLongValue(LongValueId::PreBufferSamples, preBufferSamples);
        bird.Settings().SetLongValue(LongValueId::PeakRecordDuration, 0);
        bird.Settings().SetLongValue(LongValueId::PeakComparator, 1);
        auto recorder = std::make_unique<R>();
        R& result = *recorder;
        recorder->SetClock(&FixedClock);
        recorder->AttachBird(&bird);
        bird.Settings().AttachListener(recorder.get());
        recorder->Start();
        recorders.push_back(std::move(recorder));
        return result;
    }
    // Every recorder looks for its master, as the engine does once all chains are built.
    void FindMasters();
    TestBird& bird(size_t index) { return *birds[index]; }

    TestFolder folder;
    std::vector<std::unique_ptr<TestBird>> birds;
    std::vector<std::unique_ptr<Recorder>> recorders;
};

void Feed(Recorder& recorder, std::vector<int16_t> block);

}  // namespace warblex::test
