#include "engine/bird_engine.h"

#include "birds/bird.h"
#include "birds/bird_registry.h"
#include "engine/delivery_gate.h"
#include "engine/input_group.h"
#include "iomodule/io_module_catalogue.h"
#include "recording/recorder.h"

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
    BirdRegistry::Instance().SetLeavingObserver(nullptr);
    deliveryEnabled.store(0, std::memory_order_seq_cst);
    for (auto& group : groups_)
        group->StopBirds();
    for (auto& group : groups_)
        group->StopStreams();
    DeleteGroups();
    state_ = 0;
    catalogue_.UnloadAll();
}

bool BirdEngine::Start() {
    if (state_ == 1)
        return true;
    state_ = 0;
    InitialiseBirds();
    if (groups_.empty()) {
        PostEngineEvent(EngineEvent::NoActiveBirds);
        return false;
    }

    std::vector<Recorder*> recorders;
    for (auto& group : groups_) {
        if (!group->Build()) {
            PostEngineEvent(EngineEvent::ChainNotBuilt);
            DeleteGroups();
            return false;
        }
        if (!group->OpenStreams(kGroupKey)) {
            PostEngineEvent(EngineEvent::DeviceNotOpened);
            DeleteGroups();
            return false;
        }
        group->CollectRecorders(recorders);
        group->Connect();
    }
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

void BirdEngine::InitialiseBirds() {
    DeleteGroups();
    std::vector<Bird*> active;
    BirdRegistry::Instance().ListActive(active);
    for (Bird* bird : active) {
        bird->ClearStatus();
        bird->ShowStatusView();
        bird->AddStatus("Beginning initialization sequence...", true);
        if (bird->Settings().Input().Validate(catalogue_)) {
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
    if (bird->Settings().Input().format.kind == 1) {
        for (auto& group : groups_) {
            if (group->SameInput(bird)) {
                group->AddMember(bird);
                return;
            }
        }
    }
    groups_.push_back(std::make_unique<InputGroup>());
    groups_.back()->AddMember(bird);
}

void BirdEngine::DeleteGroups() {
    // A group's destructor stops and closes its streams before the chain goes, so no module
    // thread is inside the chain once a group is gone.
    while (!groups_.empty())
        groups_.pop_back();
}

void BirdEngine::OnBirdLeaving(Bird* bird) {
    if (restarting_)
        return;
    bool member = false;
    for (const auto& group : groups_)
        member = member || group->HasMember(bird);
    if (!member)
        return;
    restarting_ = true;
    const bool wasRunning = state_ == 1;
    Stop();
    // The registry no longer lists the bird, so the new start leaves it out.
    if (wasRunning && !Start())
        PostEngineEvent(EngineEvent::NotStarted);
    restarting_ = false;
}

}  // namespace warblex
