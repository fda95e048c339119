/*
 * Takes a rig of birds and recorders apart in dependency order, lets its recorders find their
 * masters, and passes sample blocks to a recorder.
 */
#include "tests/recording/recorder_fixture.h"

namespace warblex::test {

RecorderRig::~RecorderRig() {
    for (auto& bird : birds)
        bird->bird.Settings().DetachAllListeners();
    recorders.clear();
    birds.clear();
}

void RecorderRig::FindMasters() {
    std::vector<Recorder*> all;
    for (auto& recorder : recorders)
        all.push_back(recorder.get());
    // Each recorder searches the full list, itself included.
    for (Recorder* recorder : all)
        recorder->FindMaster(all);
}

void Feed(Recorder& recorder, std::vector<int16_t> block) {
    recorder.Process(block);
}

}  // namespace warblex::test
