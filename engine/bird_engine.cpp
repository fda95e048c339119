/*
 * Runs the active birds as input groups and takes them up and down in a fixed order. Start builds,
 * opens and connects every group, lets the recorders find their masters across all groups, starts
 * the streams and then opens the delivery gate. Stop closes the gate first, then stops birds,
 * streams and chains before it deletes the groups. When a bird leaves the registry, an observer
 * either restarts that bird's group alone or takes the whole engine through a stop and a start.
 * The group list and the state have no lock, so they stay on one thread.
 */
#include "engine/bird_engine.h"

#include "birds/bird.h"
#include "birds/bird_registry.h"
#include "engine/delivery_gate.h"
#include "engine/input_group.h"
#include "iomodule/io_module_catalogue.h"
#include "recording/recorder.h"
#include "recording/slave_recorder.h"

namespace warblex {
namespace {

// The type library version the engine reports as its own.
constexpr unsigned kVersionMajor = 4;
constexpr unsigned kVersionMinor = 11;

constexpr int32_t kStateValueId = 1;
constexpr int32_t kVersionTextId = 4;

}  // namespace

BirdEngine::BirdEngine() : BirdEngine(IoModuleCatalogue::Instance()) {}

BirdEngine::BirdEngine(IoModuleCatalogue& catalogue) : catalogue_(catalogue) {
    catalogue_.LoadAll();
    BirdRegistry::Instance().SetLeavingObserver([this](Bird* bird) { OnBirdLeaving(bird); });
}

BirdEngine::~BirdEngine() {
    // The observer captures this, so it is removed before anything is torn down.
    BirdRegistry::Instance().SetLeavingObserver(nullptr);
    deliveryEnabled.store(0, std::memory_order_seq_cst);
    for (auto& group : groups_)
        group->StopBirds();
    for (auto& group : groups_)
        group->StopStreams();
    DeleteGroups();
    state_ = 0;
    // Last, because the groups' streams come from the loaded modules and must be closed before
    // those go.
    catalogue_.UnloadAll();
}

bool BirdEngine::Start() {
    if (state_ == 1)
        return true;
    state_ = 0;
    InitialiseBirds();
    // Empty also when there are active birds but each failed its check in InitialiseBirds.
    if (groups_.empty()) {
        PostEngineEvent(EngineEvent::NoActiveBirds);
        return false;
    }

    std::vector<Recorder*> recorders;
    for (auto& group : groups_) {
        if (!group->Build()) {
            PostEngineEvent(EngineEvent::ChainNotBuilt);
            AbandonStart();
            return false;
        }
        // After Build, because OpenStreams sets the sample callback only when the chain has a
        // head.
        if (!group->OpenStreams(kGroupKey)) {
            PostEngineEvent(EngineEvent::DeviceNotOpened);
            AbandonStart();
            return false;
        }
        group->CollectRecorders(recorders);
        group->Connect();
    }
    // Runs once every group has added its recorders, so that a master in another group is on the
    // list too.
    for (Recorder* recorder : recorders)
        recorder->FindMaster(recorders);

    deliveryEnabled.store(0, std::memory_order_seq_cst);
    for (auto& group : groups_)
        group->StartStreams();
    state_ = 1;

    std::vector<Bird*> active;
    BirdRegistry::Instance().ListActive(active);
    for (Bird* bird : active)
        bird->ShowDisplays(true);
    deliveryEnabled.store(1, std::memory_order_seq_cst);
    return true;
}

void BirdEngine::Stop() {
    if (state_ == 0 && groups_.empty())
        return;
    deliveryEnabled.store(0, std::memory_order_seq_cst);
    std::vector<Bird*> active;
    BirdRegistry::Instance().ListActive(active);
    for (Bird* bird : active)
        bird->ShowStatusView();
    for (auto& group : groups_)
        group->StopBirds();
    for (auto& group : groups_)
        group->StopStreams();
    // Finish stops the chains from their heads, so it comes after the streams that deliver blocks
    // into them have stopped.
    for (auto& group : groups_)
        group->Finish();
    DeleteGroups();
    state_ = 0;
}

int32_t BirdEngine::GetLongValue(int32_t id) const {
    return id == kStateValueId ? state_ : -1;
}

std::string BirdEngine::GetStringValue(int32_t id) const {
    if (id != kVersionTextId)
        return " ";
    return "Warblex " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor);
}

void BirdEngine::PostEngineEvent(EngineEvent code) const {
    warblex::PostEngineEvent(control_, code);
}

void BirdEngine::ReportInputEvents() {
    for (const auto& group : groups_)
        group->ReportInputEvents();
}

void BirdEngine::InitialiseBirds() {
    DeleteGroups();
    std::vector<Bird*> active;
    BirdRegistry::Instance().ListActive(active);
    for (Bird* bird : active) {
        bird->ClearStatus();
        bird->ShowStatusView();
        bird->AddStatus("Beginning initialization sequence...", true);
        if (bird->Settings().Input().Validate(catalogue_)) {
            // A bird in MonitorOnly mode passes without a temp path. A bird that fails a check is
            // left out of the groups, and the others can still start.
            if (bird->Settings().HasMode(BirdMode::MonitorOnly) || !bird->TempPath().empty()) {
                AssignToGroup(bird);
            } else {
                PostEngineEvent(EngineEvent::BirdInvalidTempPath);
                bird->PostBirdEvent(BirdEvent::InvalidTempPath);
            }
        } else {
            PostEngineEvent(EngineEvent::BirdInvalidDriver);
            bird->PostBirdEvent(BirdEvent::InvalidDriver);
        }
    }
}

void BirdEngine::AssignToGroup(Bird* bird) {
    // Only format kind 1, two interleaved channels, is shared. Two such birds on one device, on
    // channels 0 and 1, end in one group with one input stream; two birds of another kind get a
    // group each, even on the same device.
    if (bird->Settings().Input().format.kind == 1) {
        for (auto& group : groups_) {
            if (group->SameInput(bird)) {
                group->AddMember(bird);
                return;
            }
        }
    }
    groups_.push_back(std::make_unique<InputGroup>());
    groups_.back()->SetEngineControl(control_);
    groups_.back()->AddMember(bird);
}

void BirdEngine::DeleteGroups() {
    // A group's destructor stops and closes its streams before the chain goes, so no module
    // thread is inside the chain once a group is gone.
    while (!groups_.empty())
        groups_.pop_back();
}

void BirdEngine::AbandonStart() {
    // Groups connected before the failure gave their birds the input stream and put listeners
    // on their settings; both go before the streams do.
    for (auto& group : groups_)
        group->StopBirds();
    DeleteGroups();
}

bool BirdEngine::LinkedToOtherGroups(const InputGroup& group) {
    auto inGroup = [&group](const Recorder* recorder) {
        for (const auto& own : group.Recorders()) {
            if (own.get() == recorder)
                return true;
        }
        return false;
    };
    // Both directions are tested, since a recorder may follow one outside the group or be followed
    // by one; a single such tie is enough.
    for (const auto& recorder : group.Recorders()) {
        if (recorder->master() != nullptr && !inGroup(recorder->master()))
            return true;
        for (const SlaveRecorder* slave : recorder->slaves()) {
            if (!inGroup(slave))
                return true;
        }
    }
    return false;
}

void BirdEngine::RestartGroupWithout(size_t index, const Bird* leaving) {
    // Only this group's birds stop; their open recordings end as at any stop (kept when they
    // hold enough song), and they go on recording in a new group without the bird.
    std::unique_ptr<InputGroup> old = std::move(groups_[index]);
    // Taken out of the list first, so a failure below leaves groups_ without this group. The
    // delivery gate is not touched, so the other groups go on receiving blocks.
    groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(index));
    old->StopBirds();
    old->StopStreams();
    old->Finish();
    std::vector<Bird*> remaining;
    for (Bird* member : old->Members()) {
        if (member != leaving)
            remaining.push_back(member);
    }
    // Closes the old streams before the new group opens the same input.
    old.reset();
    if (remaining.empty())
        return;
    auto group = std::make_unique<InputGroup>();
    group->SetEngineControl(control_);
    for (Bird* member : remaining)
        group->AddMember(member);
    if (!group->Build()) {
        PostEngineEvent(EngineEvent::ChainNotBuilt);
        return;
    }
    if (!group->OpenStreams(kGroupKey)) {
        PostEngineEvent(EngineEvent::DeviceNotOpened);
        return;
    }
    // Searching this group's recorders alone is enough, because OnBirdLeaving comes here only when
    // no master or slave lies outside the group.
    std::vector<Recorder*> recorders;
    group->CollectRecorders(recorders);
    group->Connect();
    for (Recorder* recorder : recorders)
        recorder->FindMaster(recorders);
    group->StartStreams();
    for (Bird* member : remaining)
        member->ShowDisplays(true);
    groups_.push_back(std::move(group));
}

void BirdEngine::OnBirdLeaving(Bird* bird) {
    // Set while a restart runs, so a bird leaving in the middle of it does not begin a second one.
    if (restarting_)
        return;
    // The list's size stands for not found: a bird in no group needs no restart.
    size_t index = groups_.size();
    for (size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i]->HasMember(bird))
            index = i;
    }
    if (index == groups_.size())
        return;
    restarting_ = true;
    if (state_ == 1 && !LinkedToOtherGroups(*groups_[index])) {
        RestartGroupWithout(index, bird);
    } else {
        // A bird whose recordings are tied to birds of other groups (master and slave) takes
        // the whole engine through a stop and a start: the ties are made only at a start.
        const bool wasRunning = state_ == 1;
        // Sets state_ to 0, which is why wasRunning is read before it.
        Stop();
        // The registry no longer lists the bird, so the new start leaves it out.
        if (wasRunning && !Start())
            PostEngineEvent(EngineEvent::NotStarted);
    }
    restarting_ = false;
}

}  // namespace warblex
