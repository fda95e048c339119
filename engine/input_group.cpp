#include "engine/input_group.h"

#include <string>

#include "birds/bird.h"
#include "birds/control_links.h"
#include "engine/delivery_gate.h"
#include "iomodule/io_stream.h"
#include "recording/clip_detector.h"
#include "recording/direct_recorder.h"
#include "recording/peak_recorder.h"
#include "recording/slave_recorder.h"
#include "recording/stereo_splitter.h"

namespace warblex {
namespace {

// The format kind whose buffers interleave two channels, shared by the birds of one device.
constexpr int32_t kInterleavedStereoKind = 1;

std::unique_ptr<Recorder> NewRecorderFor(const Bird& bird) {
    const BirdSettings& settings = bird.Settings();
    if (settings.HasMode(BirdMode::DirectRecording))
        return std::make_unique<DirectRecorder>();
    if (settings.HasMode(BirdMode::Slave))
        return std::make_unique<SlaveRecorder>();
    return std::make_unique<PeakRecorder>();
}

std::string DeviceName(const IoStream& stream) {
    return stream.Info().name;
}

// Puts the detector on the side of the splitter that the bird listens to.
void AddToSide(StereoSplitter& splitter, ClipDetector* detector, Bird* bird) {
    if (bird->Settings().Input().channel != 0) {
        bird->AddStatus("processing right side of stereo input", true);
        splitter.AddRight(detector);
    } else {
        bird->AddStatus("processing left side of stereo input", true);
        splitter.AddLeft(detector);
    }
}

}  // namespace

InputGroup::InputGroup() : counts_(std::make_shared<InputDeliveryCounts>()) {}

InputGroup::~InputGroup() {
    StopStreams();
    CloseStreams();
    DetachListeners();
    splitter_.reset();
    DropRecorders();
    DropDetectors();
}

void InputGroup::AddMember(Bird* bird) {
    if (bird != nullptr)
        members_.push_back(bird);
}

bool InputGroup::SameInput(const Bird* bird) const {
    if (members_.empty() || bird == nullptr)
        return false;
    return members_.front()->Settings().Input().SameDevice(&bird->Settings().Input(), false);
}

bool InputGroup::HasMember(const Bird* bird) const {
    for (const Bird* member : members_) {
        if (member == bird)
            return true;
    }
    return false;
}

bool InputGroup::Build() {
    if (members_.empty())
        return false;
    head_ = nullptr;
    DetachListeners();
    DropRecorders();
    for (Bird* member : members_) {
        recorders_.push_back(NewRecorderFor(*member));
        recorders_.back()->AttachBird(member);
        // The module's capture thread never touches the disk: each recorder's files are
        // written by a writer thread of its own (see FileQueue).
        recorders_.back()->WriteFilesInBackground(true);
    }

    if (members_.size() == 1) {
        Bird* member = members_.front();
        Recorder* recorder = recorders_.front().get();
        DropDetectors();
        detectors_.push_back(std::make_unique<ClipDetector>());
        ClipDetector* detector = detectors_.back().get();
        detector->Attach(member);
        listenersAttached_ = true;
        const IoFormatSelection& format = member->Settings().Input().format;
        if (format.kind != kInterleavedStereoKind) {
            if (format.channelCount != 1)
                return false;
            // The detector stands in front of the recorder, so that a bird on a single input
            // reports clipping like a bird on a split one.
            detector->next = recorder;
            head_ = detector;
            member->AddStatus("processing single input stream", true);
            return head_ != nullptr;
        }
        splitter_ = std::make_unique<StereoSplitter>();
        detector->next = recorder;
        AddToSide(*splitter_, detector, member);
        member->AddStatus("I am the only one listening to this input", true);
        head_ = splitter_.get();
        return true;
    }

    splitter_ = std::make_unique<StereoSplitter>();
    DropDetectors();
    for (size_t i = 0; i < members_.size(); ++i) {
        detectors_.push_back(std::make_unique<ClipDetector>());
        ClipDetector* detector = detectors_.back().get();
        detector->Attach(members_[i]);
        listenersAttached_ = true;
        detector->next = recorders_[i].get();
        AddToSide(*splitter_, detector, members_[i]);
        if (recorders_[i] == nullptr)
            return false;
    }
    head_ = splitter_.get();
    return true;
}

bool InputGroup::OpenStreams(int32_t groupKey) {
    if (members_.empty())
        return false;
    CloseStreams();
    inputStream_ = members_.front()->Settings().Input().OpenInputStream(groupKey);
    if (inputStream_ == nullptr)
        return false;
    inputStream_->SetUserData(this);
    inputStream_->SetEventCallback(&InputGroup::InputEventCallback);
    if (head_ != nullptr)
        inputStream_->SetSampleCallback(&InputGroup::GroupBlockCallback);
    outputStreams_.clear();
    outputStreams_.resize(members_.size());
    for (size_t i = 0; i < members_.size(); ++i) {
        Bird* member = members_[i];
        DeviceSelection& output = member->Settings().Output();
        if (!output.Validate())
            continue;
        outputStreams_[i] = output.OpenOutputStream(groupKey);
        if (outputStreams_[i] == nullptr)
            continue;
        outputStreams_[i]->SetEventCallback(&InputGroup::OutputEventCallback);
        outputStreams_[i]->SetUserData(member);
        member->SetOutputStream(outputStreams_[i].get());
    }
    return true;
}

void InputGroup::CollectRecorders(std::vector<Recorder*>& list) const {
    for (const auto& recorder : recorders_)
        list.push_back(recorder.get());
}

void InputGroup::Connect() {
    blocksLostAtStart_.clear();
    for (Bird* member : members_)
        blocksLostAtStart_.push_back(
            member->Statistics().blocksLost.load(std::memory_order_relaxed));
    for (size_t i = 0; i < members_.size(); ++i) {
        if (i < recorders_.size() && recorders_[i] != nullptr) {
            members_[i]->Settings().AttachListener(recorders_[i].get());
            listenersAttached_ = true;
        }
        members_[i]->SetRunning(inputStream_.get());
    }
    // Every element forwards Start to the elements behind it (the splitter to its detectors,
    // a detector to its recorder), so starting the head starts the whole chain once.
    if (head_ != nullptr)
        head_->Start();
}

void InputGroup::StartStreams() {
    if (started_ == 1)
        return;
    for (size_t i = 0; i < members_.size(); ++i) {
        IoStream* output = i < outputStreams_.size() ? outputStreams_[i].get() : nullptr;
        if (output == nullptr)
            continue;
        members_[i]->AddStatus("starting output: " + DeviceName(*output), false);
        const IoResult result = output->Start();
        members_[i]->AddStatus(result != IoOk ? " (*FAILED*)" : " (complete)", true);
    }
    if (inputStream_ != nullptr) {
        const std::string startingInput = "starting input: " + DeviceName(*inputStream_);
        for (Bird* member : members_) {
            const BirdSettings& settings = member->Settings();
            member->AddStatus(
                member->Identity() + " - IC:" + std::to_string(settings.Input().channel), true);
            if (settings.PreBufferSamples() > 0) {
                member->AddStatus("Pre-buffering set to " +
                                      std::to_string(settings.PreBufferSamples()) + " samples",
                                  true);
            }
            member->AddStatus(startingInput, false);
        }
        const IoResult result = inputStream_->Start();
        for (Bird* member : members_) {
            member->AddStatus(result != IoOk ? " (*FAILED*) " : " (complete) ", true);
        }
    }
    started_ = 1;
}

void InputGroup::StopStreams() {
    if (started_ == 0)
        return;
    if (inputStream_ != nullptr) {
        const std::string stoppingInput = "stopping input: " + DeviceName(*inputStream_);
        for (Bird* member : members_)
            member->AddStatus(stoppingInput, false);
        inputStream_->Stop();
        for (Bird* member : members_)
            member->AddStatus("*STOPPED*", true);
    }
    for (size_t i = 0; i < members_.size(); ++i) {
        IoStream* output = i < outputStreams_.size() ? outputStreams_[i].get() : nullptr;
        if (output == nullptr)
            continue;
        members_[i]->AddStatus("stopping output: " + DeviceName(*output), false);
        output->Stop();
        members_[i]->AddStatus("*STOPPED*", true);
    }
    started_ = 0;
}

void InputGroup::StopBirds() {
    for (Bird* member : members_)
        member->StopRunning();
    listenersAttached_ = false;
}

void InputGroup::Finish() {
    // Stop reaches every element behind the head, as Start did.
    if (head_ != nullptr)
        head_->Stop();
    for (size_t i = 0; i < members_.size(); ++i) {
        Bird* member = members_[i];
        const uint32_t atStart = i < blocksLostAtStart_.size() ? blocksLostAtStart_[i] : 0;
        const std::string lost = AudioLostLine(
            *counts_, member->Statistics().blocksLost.load(std::memory_order_relaxed) - atStart);
        if (!lost.empty())
            member->AddStatus(lost, true);
        member->AddStatus("---Engine Has Stopped---", true);
    }
}

std::string AudioLostLine(const InputDeliveryCounts& counts, uint32_t blocksLost) {
    const uint64_t readsFailed = counts.readsFailed.load(std::memory_order_relaxed);
    const uint64_t overruns = counts.overruns.load(std::memory_order_relaxed);
    // Blocks dropped at the gate alone are the edges of every start and stop, no loss of a
    // running bird's audio; they are told only beside a real loss.
    if (readsFailed == 0 && overruns == 0 && blocksLost == 0)
        return {};
    return "audio lost: " + std::to_string(readsFailed) + " failed read(s), " +
           std::to_string(overruns) + " overrun(s), " +
           std::to_string(counts.blocksDropped.load(std::memory_order_relaxed)) +
           " block(s) dropped at the gate, " + std::to_string(blocksLost) +
           " block(s) not written (file queue full)";
}

void InputGroup::CloseStreams() {
    if (inputStream_ != nullptr) {
        inputStream_->Release();
        inputStream_.reset();
    }
    for (size_t i = 0; i < outputStreams_.size(); ++i) {
        if (outputStreams_[i] == nullptr)
            continue;
        outputStreams_[i]->Release();
        outputStreams_[i].reset();
        if (i < members_.size())
            members_[i]->SetOutputStream(nullptr);
    }
    outputStreams_.clear();
}

void InputGroup::InputBlockCallback(void* head, const int16_t* samples, int32_t byteCount) {
    if (deliveryEnabled.load(std::memory_order_acquire) == 0 || head == nullptr)
        return;
    // The block belongs to the module for the length of this call; the chain only reads it.
    static_cast<ProcessingElement*>(head)->Process(WholeSamplesOf(samples, byteCount));
}

void InputGroup::GroupBlockCallback(void* group, const int16_t* samples, int32_t byteCount) {
    if (group == nullptr)
        return;
    auto* self = static_cast<InputGroup*>(group);
    // head_ and counts_ are set before the stream starts and stay until it has stopped.
    InputDeliveryCounts& counts = *self->counts_;
    counts.blocksReceived.fetch_add(1, std::memory_order_relaxed);
    // One look at the gate decides both the count and the delivery, so that every block is
    // either dropped or processed, never neither.
    if (deliveryEnabled.load(std::memory_order_acquire) == 0 || self->head_ == nullptr) {
        counts.blocksDropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    self->head_->Process(WholeSamplesOf(samples, byteCount));
}

void InputGroup::OutputEventCallback(void* bird, int32_t eventCode) {
    if (deliveryEnabled.load(std::memory_order_acquire) == 0)
        return;
    if (eventCode == IoEventPlaybackDone && bird != nullptr) {
        static_cast<Bird*>(bird)->PostBirdEvent(BirdEvent::SoundCompleted);
    }
}

void InputGroup::InputEventCallback(void* group, int32_t eventCode) {
    if (group == nullptr)
        return;
    auto* self = static_cast<InputGroup*>(group);
    InputDeliveryCounts& counts = *self->counts_;
    if (eventCode == IoEventInputReadFailed) {
        counts.readsFailed.fetch_add(1, std::memory_order_relaxed);
    } else if (eventCode == IoEventInputOverrun) {
        counts.overruns.fetch_add(1, std::memory_order_relaxed);
    } else if (eventCode == IoEventInputLost && !counts.inputLost.exchange(true)) {
        // This is the stream's capture thread, after its last block: the recorders' own
        // thread, so their recordings can be ended here, each with every block it received.
        for (const auto& recorder : self->recorders_)
            recorder->EndAtInputLoss();
        PostEngineEvent(self->engineControl_, EngineEvent::InputLost);
        for (Bird* member : self->members_)
            member->PostBirdEvent(BirdEvent::InputLost);
    }
}

void InputGroup::ReportInputEvents() {
    if (inputStream_ == nullptr || started_ == 0)
        return;
    if (!lossReported_ && counts_->inputLost.load()) {
        for (Bird* member : members_)
            member->AddStatus("input lost: " + DeviceName(*inputStream_) + " (*ENDED*)", true);
        lossReported_ = true;
    }
}

void InputGroup::DropDetectors() {
    while (!detectors_.empty())
        detectors_.pop_back();
}

void InputGroup::DropRecorders() {
    while (!recorders_.empty())
        recorders_.pop_back();
}

void InputGroup::DetachListeners() {
    // Recorders and detectors are listeners on the members' settings from Build on; the chain
    // must leave those chains before it is deleted.
    if (!listenersAttached_)
        return;
    for (Bird* member : members_)
        member->Settings().DetachAllListeners();
    listenersAttached_ = false;
}

}  // namespace warblex
