#include "recording/recorder.h"

#include <algorithm>
#include <cstring>

#include "birds/bird.h"
#include "platform/file.h"
#include "platform/thread.h"
#include "recording/audio_format.h"
#include "recording/display_link.h"
#include "recording/file_naming.h"
#include "recording/slave_recorder.h"

namespace warblex {

namespace {

// What a muted bird hears. Longer blocks are heard in pieces of this length; the array is
// never written, so it costs no memory until it is read.
constexpr size_t kSilenceSamples = 128000;
const int16_t kSilence[kSilenceSamples] = {};

}  // namespace

Recorder::Recorder() : clock_(&platform::NowLocal) {}

// A file still open is closed and left in the temporary folder.
Recorder::~Recorder() {
    {
        platform::CriticalSectionLock hold(lock_);
        ReleaseWriter();
    }
    fileQueue_.Stop();
}

void Recorder::Start() {
    Reset();
    {
        platform::CriticalSectionLock hold(lock_);
        samplesHeard_ = 0;
    }
    // Host's thread: the logs get their room before any recording can need it.
    if (writeInBackground_ && bird_ != nullptr && !monitorOnly())
        PrepareRecordingLog(*bird_);
    // Sized here so that conditioning allocates nothing on the audio thread.
    if (useHighPass_.load(std::memory_order_relaxed) != 0)
        filter_.Reserve(kLargestBlockSamples);
    if (writeInBackground_)
        fileQueue_.Start(destination_, static_cast<size_t>(std::max(preBuffer_.size(), 0)));
}

void Recorder::Stop() {
    if (displayLink_ != nullptr)
        displayLink_->Feed(nullptr, true);
    FinishAtStop();
    {
        platform::CriticalSectionLock hold(lock_);
        Reset();
        NotifyStopped();
    }
    fileQueue_.Stop();
}

void Recorder::FinishAtStop() {
    platform::CriticalSectionLock hold(lock_);
    if (writer_ != nullptr)
        EndOpenRecordingAtStop();
}

void Recorder::EndAtInputLoss() {
    platform::CriticalSectionLock hold(lock_);
    if (writer_ == nullptr)
        return;
    EndOpenRecordingAtStop();
    NotifyStopped();
}

void Recorder::EndOpenRecordingAtStop() {
    // The audio is on the disk and the stop is no verdict on it: keep it.
    KeepAll(RecordingEnd::EngineStop);
}

void Recorder::FindMaster(const std::vector<Recorder*>&) {}

void Recorder::Reset() {
    platform::CriticalSectionLock hold(lock_);
    ReleaseWriter();
    preBuffer_.Clear();
}

void Recorder::AttachBird(Bird* bird) {
    platform::CriticalSectionLock hold(lock_);
    bird_ = bird;
    if (bird == nullptr)
        return;
    displayLink_ = bird->GetDisplayLink();
    const BirdSettings& settings = bird->Settings();
    monitorOnly_.store(settings.HasMode(BirdMode::MonitorOnly), std::memory_order_relaxed);
    const int32_t samples = std::min(settings.PreBufferSamples(), kMaxPreBufferSamples);
    preBuffer_.Resize(samples);
    useHighPass_.store(settings.HighPassFilter(), std::memory_order_relaxed);
    filter_.SetGain(settings.PeakGain());
    const std::string tempFolder = bird->TempPath();
    destination_.bird = bird;
    destination_.tempFolderAtStart =
        !tempFolder.empty() && platform::DirectoryExists(tempFolder) ? tempFolder : std::string();
}

void Recorder::StartFile(std::span<const int16_t> block, std::string_view baseName) {
    platform::CriticalSectionLock hold(lock_);
    RecordingStartFacts start;
    start.time = masterStart_ ? *masterStart_ : clock_();
    start.preBufferSamples = static_cast<uint32_t>(std::max(preBuffer_.size(), 0));
    // The pre-buffer and the block end with the last sample heard.
    start.firstSample = static_cast<int64_t>(samplesHeard_) - static_cast<int64_t>(block.size()) -
                        preBuffer_.size();
    masterStart_.reset();
    const BaseNameText fromClock =
        baseName.empty() ? BaseNameTextFromClock(start.time) : BaseNameText{};
    const std::string_view base = baseName.empty() ? fromClock.View() : baseName;
    ReleaseWriter();
    if (fileQueue_.running() && !monitorOnly()) {
        // The writer thread creates the file; a recording the queue has no room for is lost,
        // and counted so.
        queuedWriter_.Begin(base, bird_ != nullptr ? &bird_->Statistics() : nullptr, start);
        writer_ = &queuedWriter_;
    } else {
        // A file that cannot be created leaves a writer that records nothing; the recording
        // logic runs on regardless.
        ownWriter_ = OpenRecordingFile(destination_, std::string(base), monitorOnly(), start);
        writer_ = ownWriter_.get();
    }
    preBuffer_.WriteTo(*writer_);
    if (!block.empty())
        writer_->Process(block);
    for (SlaveRecorder* slave : slaves_) {
        // A slave whose folders are short of space sits this recording out.
        if (!slave->MayStartRecording())
            continue;
        slave->masterStart_ = start.time;
        slave->StartFile({}, base);
        slave->SetRecording(true);
    }
}

void Recorder::OnGetLong(SettingsStore& store, int32_t id, int32_t& value) {
    if (id == LongValueId::Mute)
        value = muted_.load(std::memory_order_relaxed);
    SettingsListener::OnGetLong(store, id, value);
}

void Recorder::OnSetLong(SettingsStore& store, int32_t id, int32_t value) {
    if (id == LongValueId::Mute)
        muted_.store(value, std::memory_order_relaxed);
    SettingsListener::OnSetLong(store, id, value);
}

void Recorder::OnSetFloat(SettingsStore& store, int32_t id, float value) {
    if (id == FloatValueId::PeakGain)
        filter_.SetGain(value);
    SettingsListener::OnSetFloat(store, id, value);
}

int32_t Recorder::ProcessUnderLock(std::span<const int16_t> block) {
    threadId_.store(platform::CurrentThreadId(), std::memory_order_relaxed);
    platform::CriticalSectionLock hold(lock_);
    BuildWaitSet();
    ProcessAsHeard(block);
    return 0;
}

void Recorder::ProcessAsHeard(std::span<const int16_t> block) {
    if (block.empty())
        return;
    if (muted_.load(std::memory_order_relaxed) == 0) {
        ProcessLocked(block);
        return;
    }
    for (size_t done = 0; done < block.size(); done += kSilenceSamples) {
        const size_t count = std::min(kSilenceSamples, block.size() - done);
        ProcessLocked(std::span<const int16_t>(kSilence, count));
    }
}

std::span<const int16_t> Recorder::ConditionAndShow(std::span<const int16_t> block) {
    std::span<const int16_t> conditioned = block;
    if (useHighPass_.load(std::memory_order_relaxed) != 0)
        conditioned = filter_.Run(block);
    const int32_t byteCount = ByteCountOf(conditioned);
    samplesHeard_ += block.size();
    samples = conditioned.data();
    bytes = byteCount;
    if (bird_ != nullptr && byteCount > 0) {
        bird_->Statistics().bytesProcessed.fetch_add(static_cast<uint64_t>(byteCount),
                                                     std::memory_order_relaxed);
    }
    if (displayLink_ != nullptr)
        displayLink_->Feed(this, false);
    return conditioned;
}

void Recorder::ReleaseWriter() {
    if (writer_ == &queuedWriter_)
        queuedWriter_.End(RecordingFinish{});
    writer_ = nullptr;
    ownWriter_.reset();
}

BirdStatistics* Recorder::EndingCounts() const {
    // A monitor-only recorder counts without writing; it keeps and discards no file.
    return bird_ != nullptr && !monitorOnly() ? &bird_->Statistics() : nullptr;
}

void Recorder::EndAll(const RecordingFinish& finish) {
    platform::CriticalSectionLock hold(lock_);
    if (writer_ == &queuedWriter_) {
        queuedWriter_.End(finish);
        writer_ = nullptr;
    } else if (writer_ != nullptr) {
        FinishRecordingFile(*writer_, finish, EndingCounts(), bird_, !monitorOnly());
        ReleaseWriter();
    }
    // A slave's recording ends for its master's reason; peaks did not decide it.
    const RecordingFinish slaveFinish{finish.ending, finish.end, false, 0};
    for (SlaveRecorder* slave : slaves_) {
        platform::CriticalSectionLock holdSlave(slave->lock_);
        slave->EndAll(slaveFinish);
        slave->EndRecording();
    }
}

void Recorder::KeepAll(RecordingEnd why, std::optional<uint32_t> peakCount) {
    EndAll(RecordingFinish{FileEnding::Keep, why, peakCount.has_value(), peakCount.value_or(0)});
}

void Recorder::DiscardAll(RecordingEnd why, std::optional<uint32_t> peakCount) {
    EndAll(RecordingFinish{FileEnding::Discard, why, peakCount.has_value(), peakCount.value_or(0)});
}

bool Recorder::MayStartRecording() const {
    return bird_ == nullptr || !bird_->NewRecordingsHeld();
}

void Recorder::Post(BirdEvent code) {
    // Behind the file operations queued before it, when they go to the writer thread.
    platform::CriticalSectionLock hold(lock_);
    if (!fileQueue_.running() || !fileQueue_.Notify(code))
        bird_->PostBirdEvent(code);
}

void Recorder::NotifyStarted() {
    if (bird_ != nullptr)
        Post(BirdEvent::RecordingStarted);
    for (SlaveRecorder* slave : slaves_) {
        if (slave->MayStartRecording())
            slave->NotifyStarted();
    }
}

void Recorder::NotifyStopped() {
    if (bird_ != nullptr)
        Post(BirdEvent::RecordingStopped);
    for (SlaveRecorder* slave : slaves_)
        slave->NotifyStopped();
}

bool Recorder::Follows(const Recorder* other) const {
    // A chain of masters is at most as long as the list of recorders; a cycle, refused by
    // AddSlave, would otherwise make this loop forever.
    for (const Recorder* master = master_; master != nullptr; master = master->master_) {
        if (master == other)
            return true;
        if (master == this)
            return false;
    }
    return false;
}

bool Recorder::AddSlave(SlaveRecorder* slave) {
    platform::CriticalSectionLock hold(lock_);
    if (sharedEvent_ == nullptr)
        sharedEvent_ = std::make_unique<platform::Event>(true);
    if (slave == nullptr || std::find(slaves_.begin(), slaves_.end(), slave) != slaves_.end()) {
        return slave != nullptr;
    }
    // A master that follows its would-be slave, however far up, would make them follow each
    // other: every start, stop and notification would go round for ever.
    if (slave == this || Follows(slave))
        return false;
    slaves_.push_back(slave);
    slave->master_ = this;
    // A slave writes real files exactly when its master does.
    slave->monitorOnly_.store(monitorOnly(), std::memory_order_relaxed);
    return true;
}

void Recorder::BuildWaitSet() {
    platform::CriticalSectionLock hold(lock_);
    const uint64_t ownThread = threadId();
    if (slaves_.empty() || waitSetBuilt_ || ownThread == 0)
        return;
    for (const SlaveRecorder* slave : slaves_) {
        if (slave->threadId() == 0)
            return;  // tried again on the next block
    }
    std::vector<uint64_t> threads;
    threads.reserve(slaves_.size());
    for (SlaveRecorder* slave : slaves_) {
        const uint64_t thread = slave->threadId();
        if (thread == ownThread ||
            std::find(threads.begin(), threads.end(), thread) != threads.end()) {
            continue;
        }
        if (waitCount_ == kMaxWaitHandles)
            break;
        slave->WaitFor(busyFlagPointer_.load(std::memory_order_relaxed), sharedEvent_.get());
        resumedHandles_[static_cast<size_t>(waitCount_)] = &slave->resumedEvent();
        waitHandles_[static_cast<size_t>(waitCount_++)] = &slave->readyEvent();
        threads.push_back(thread);
    }
    waitSetBuilt_ = true;
}

bool Recorder::LockSlaves(platform::CriticalSection& lock) {
    lock.Enter();
    platform::CriticalSectionLock hold(lock_);
    slavesParked_ = false;
    if (slaves_.empty() || !waitSetBuilt_ || waitCount_ == 0)
        return true;
    std::atomic<int32_t>* busy = busyFlagPointer_.load(std::memory_order_relaxed);
    sharedEvent_->Reset();
    busy->store(1, std::memory_order_seq_cst);
    const std::span<platform::Event* const> ready(waitHandles_.data(),
                                                  static_cast<size_t>(waitCount_));
    if (!platform::Event::WaitAll(ready, kParkSlavesTimeoutMs)) {
        // The slaves run on; whoever has parked already is released at once.
        busy->store(0, std::memory_order_seq_cst);
        sharedEvent_->Set();
        for (platform::Event* event : ready)
            event->Reset();
        return false;
    }
    slavesParked_ = true;
    return true;
}

void Recorder::UnlockSlaves(platform::CriticalSection& lock) {
    {
        platform::CriticalSectionLock hold(lock_);
        if (slavesParked_) {
            slavesParked_ = false;
            busyFlagPointer_.load(std::memory_order_relaxed)->store(0, std::memory_order_seq_cst);
            sharedEvent_->Set();
            const size_t count = static_cast<size_t>(waitCount_);
            platform::Event::WaitAll(
                std::span<platform::Event* const>(resumedHandles_.data(), count), kParkedTimeoutMs);
            for (size_t i = 0; i < count; ++i)
                waitHandles_[i]->Reset();
        }
    }
    lock.Leave();
}

int32_t Recorder::waitCount() const {
    platform::CriticalSectionLock hold(lock_);
    return waitCount_;
}

bool Recorder::HasWriter() const {
    platform::CriticalSectionLock hold(lock_);
    return writer_ != nullptr;
}

}  // namespace warblex
