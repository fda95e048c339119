/*
 * Moves recording work off the calling thread: Open, Write, Finish and Notify append jobs to a
 * ring, and the thread begun by Start takes them in order, doing the file work and posting the
 * codes. Samples and base names travel in two rings of their own, in step with the jobs that use
 * them. Each ring has one producer and one consumer, so those four calls must not overlap one
 * another. Start has to succeed before Open accepts anything. QueuedFileWriter puts the queue
 * behind the file writer interface and counts what the queue refuses.
 */
#include "recording/file_queue.h"

#include <algorithm>
#include <cstring>

#include "birds/bird.h"
#include "recording/audio_format.h"

namespace warblex {

FileQueue::~FileQueue() {
    Stop();
}

bool FileQueue::Start(const FileDestination& destination, size_t preBufferSamples) {
    Stop();
    destination_ = destination;
    // The part of the ring beyond the pre-buffer must hold 128000 samples. At 44100 per second
    // that takes a kQueuedSeconds of 3 or more (132300 samples), as 2 gives only 88200.
    static_assert(size_t{kQueuedSeconds} * kSampleRate >= kLargestBlockSamples,
                  "an empty queue takes the largest block");
    sampleCapacity_ = preBufferSamples + static_cast<size_t>(kQueuedSeconds) * kSampleRate;
    scratchCapacity_ = kLargestBlockSamples;
    jobBuffer_ = platform::PageBuffer(kJobCapacity * sizeof(Job));
    sampleBuffer_ = platform::PageBuffer(sampleCapacity_ * sizeof(int16_t));
    scratchBuffer_ = platform::PageBuffer(scratchCapacity_ * sizeof(int16_t));
    if (jobBuffer_.data() == nullptr || sampleBuffer_.data() == nullptr ||
        scratchBuffer_.data() == nullptr) {
        return false;
    }
    jobs_ = static_cast<Job*>(jobBuffer_.data());
    samples_ = static_cast<int16_t*>(sampleBuffer_.data());
    scratch_ = static_cast<int16_t*>(scratchBuffer_.data());
    // Stop has joined any earlier writer thread, so nothing else reads the counters here; they
    // must be reset before the new thread starts.
    jobTail_.store(0, std::memory_order_relaxed);
    jobHead_.store(0, std::memory_order_relaxed);
    nameTail_.store(0, std::memory_order_relaxed);
    nameHead_.store(0, std::memory_order_relaxed);
    sampleTail_ = 0;
    sampleHead_.store(0, std::memory_order_relaxed);
    openOnQueue_ = false;
    stopRequested_.store(false, std::memory_order_relaxed);
    running_.store(true, std::memory_order_release);
    thread_ = platform::Thread([this] { Run(); });
    return true;
}

void FileQueue::Stop() {
    if (!running())
        return;
    // Run sees the flag and then empties the ring before it returns, so jobs queued before Stop
    // are still carried out and Join lasts as long as they take. file_ belongs to the writer
    // thread until that join.
    stopRequested_.store(true, std::memory_order_seq_cst);
    wake_.Signal();
    thread_.Join();
    running_.store(false, std::memory_order_release);
    file_.reset();  // a recording never finished stays where it is, closed
}

void FileQueue::Run() {
    while (!stopRequested_.load(std::memory_order_seq_cst)) {
        if (!RunOne())
            wake_.Wait(kIdleMs);
    }
    while (RunOne()) {
    }
}

size_t FileQueue::FreeJobs() const {
    // The counters only grow and are reduced modulo the capacity just for indexing, so their
    // difference is the number of jobs in use. That includes the job being run, since RunOne moves
    // the head on last.
    const uint64_t used =
        jobTail_.load(std::memory_order_relaxed) - jobHead_.load(std::memory_order_acquire);
    return kJobCapacity - static_cast<size_t>(used);
}

void FileQueue::PushJob(const Job& job) {
    const uint64_t tail = jobTail_.load(std::memory_order_relaxed);
    jobs_[tail % kJobCapacity] = job;
    // Publishes the job and, with it, the samples or name copied beforehand, so this store has to
    // come after those copies.
    jobTail_.store(tail + 1, std::memory_order_release);
    // Blocks are written in batches: the writer is woken for them once an eighth of a ring is
    // in use, else it takes them when its idle wait ends (kIdleMs), which spares a wake-up and
    // a sleep per block. The end of a recording and a notification wake it at once, so that
    // files and codes keep their timing.
    const bool batchable = job.kind == JobKind::Open || job.kind == JobKind::Write;
    const uint64_t queuedSamples = sampleTail_ - sampleHead_.load(std::memory_order_acquire);
    if (!batchable || queuedSamples >= sampleCapacity_ / 8 ||
        FreeJobs() <= kJobCapacity - kJobCapacity / 8) {
        wake_.Signal();
    }
}

bool FileQueue::Open(std::string_view baseName, const RecordingStartFacts& start) {
    if (!running())
        return false;
    // Ended before the checks below, so the previous recording is closed even when the new one is
    // then refused.
    if (openOnQueue_)
        Finish(RecordingFinish{});
    const uint64_t nameTail = nameTail_.load(std::memory_order_relaxed);
    const bool nameFree = nameTail - nameHead_.load(std::memory_order_acquire) < kNameSlots;
    // The open and, held back, its end.
    if (!nameFree || FreeJobs() < 2 || baseName.size() > kMaxBaseName)
        return false;
    Name& name = names_[nameTail % kNameSlots];
    std::memcpy(name.text, baseName.data(), baseName.size());
    name.text[baseName.size()] = '\0';
    name.start = start;
    nameTail_.store(nameTail + 1, std::memory_order_release);
    // The fields that a kind of job does not use hold fillers, which RunOne ignores.
    PushJob(Job{JobKind::Open, RecordingEnd::EngineStop, false, FileEnding::Leave,
                BirdEvent::InvalidDriver, 0});
    openOnQueue_ = true;
    return true;
}

bool FileQueue::Write(std::span<const int16_t> block) {
    if (!openOnQueue_ || block.empty())
        return false;
    const uint64_t used = sampleTail_ - sampleHead_.load(std::memory_order_acquire);
    // One job stays free for the recording's end.
    if (block.size() > sampleCapacity_ - used || FreeJobs() < 2)
        return false;
    // The block is split at the ring's end: with a capacity of 10 and sampleTail_ at 18, a block
    // of 5 starts at index 8, so 2 samples go there and 3 to the front. Without a wrap the second
    // copy has length 0.
    const size_t at = static_cast<size_t>(sampleTail_ % sampleCapacity_);
    const size_t first = std::min(block.size(), sampleCapacity_ - at);
    std::memcpy(samples_ + at, block.data(), first * sizeof(int16_t));
    std::memcpy(samples_, block.data() + first, (block.size() - first) * sizeof(int16_t));
    sampleTail_ += block.size();
    PushJob(Job{JobKind::Write, RecordingEnd::EngineStop, false, FileEnding::Leave,
                BirdEvent::InvalidDriver, static_cast<uint32_t>(block.size())});
    return true;
}

void FileQueue::Finish(const RecordingFinish& finish) {
    if (!openOnQueue_)
        return;
    // No room check is needed: Open requires two free jobs, and Write and Notify leave one while a
    // recording is open, so this slot is there. The job's samples field carries the peak count
    // here.
    PushJob(Job{JobKind::Finish, finish.end, finish.peaksCounted, finish.ending,
                BirdEvent::InvalidDriver, finish.peakCount});
    openOnQueue_ = false;
}

bool FileQueue::Notify(BirdEvent code) {
    // One job stays free for the end of an open recording.
    if (!running() || FreeJobs() < (openOnQueue_ ? 2u : 1u))
        return false;
    PushJob(Job{JobKind::Notify, RecordingEnd::EngineStop, false, FileEnding::Leave, code, 0});
    return true;
}

bool FileQueue::RunOne() {
    const uint64_t head = jobHead_.load(std::memory_order_relaxed);
    if (head == jobTail_.load(std::memory_order_acquire))
        return false;
    const Job job = jobs_[head % kJobCapacity];
    switch (job.kind) {
        case JobKind::Open: {
            const uint64_t nameHead = nameHead_.load(std::memory_order_relaxed);
            const Name& name = names_[nameHead % kNameSlots];
            const std::string baseName = name.text;
            const RecordingStartFacts start = name.start;
            // Name and start facts have been copied out, so the slot is given back before the file
            // is opened.
            nameHead_.store(nameHead + 1, std::memory_order_release);
            file_ = OpenRecordingFile(destination_, baseName, false, start);
            break;
        }
        case JobKind::Write:
            WriteQueued(job.samples);
            break;
        case JobKind::Notify:
            if (destination_.bird != nullptr)
                destination_.bird->PostBirdEvent(job.code);
            break;
        case JobKind::Finish:
            if (file_ != nullptr) {
                BirdStatistics* counts =
                    destination_.bird != nullptr ? &destination_.bird->Statistics() : nullptr;
                FinishRecordingFile(
                    *file_, RecordingFinish{job.ending, job.end, job.peaksCounted, job.samples},
                    counts, destination_.bird);
                file_.reset();
            }
            break;
    }
    jobHead_.store(head + 1, std::memory_order_release);
    return true;
}

void FileQueue::WriteQueued(uint32_t count) {
    const uint64_t head = sampleHead_.load(std::memory_order_relaxed);
    const size_t at = static_cast<size_t>(head % sampleCapacity_);
    const size_t first = std::min<size_t>(count, sampleCapacity_ - at);
    // With no open file the samples are still consumed below; otherwise the next block would be
    // read from the wrong place in the ring.
    if (file_ != nullptr) {
        if (first == count) {
            file_->Process(std::span<const int16_t>(samples_ + at, count));
        } else if (count <= scratchCapacity_) {
            // A block that wraps round the ring goes to the file in one piece, as it came.
            std::memcpy(scratch_, samples_ + at, first * sizeof(int16_t));
            std::memcpy(scratch_ + first, samples_, (count - first) * sizeof(int16_t));
            file_->Process(std::span<const int16_t>(scratch_, count));
        } else {
            // Only a long pre-buffer is larger than the scratch block; it goes in two pieces.
            file_->Process(std::span<const int16_t>(samples_ + at, first));
            file_->Process(std::span<const int16_t>(samples_, count - first));
        }
    }
    sampleHead_.store(head + count, std::memory_order_release);
}

void QueuedFileWriter::Begin(std::string_view baseName, BirdStatistics* statistics,
                             const RecordingStartFacts& start) {
    ResetCounts();
    statistics_ = statistics;
    blocksLost_ = 0;
    SetEnabled(true);
    // The writer stays enabled after a refusal, so blocks still pass down the chain. A refusal for
    // lack of room counts one, and each accepted block after it counts another: three such blocks
    // bring blocksLost_ to 4.
    if (!queue_.Open(baseName, start))
        CountLost();
}

int32_t QueuedFileWriter::Process(std::span<const int16_t> block) {
    if (!enabled_)
        return 0;
    const int32_t bytes = ByteCountOf(block);
    const bool accepted = Accept(bytes);
    // A block the queue has no room for is dropped whole, yet it still goes to the next element,
    // or is answered as accepted when there is none.
    if (accepted && !queue_.Write(block))
        CountLost();
    if (next != nullptr)
        return next->Process(block);
    return accepted ? bytes : 0;
}

void QueuedFileWriter::End(const RecordingFinish& finish) {
    SetEnabled(false);
    queue_.Finish(finish);
}

void QueuedFileWriter::CountLost() {
    ++blocksLost_;
    if (statistics_ != nullptr)
        statistics_->blocksLost.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace warblex
