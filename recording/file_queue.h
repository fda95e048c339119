#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "birds/notifications.h"
#include "platform/page_buffer.h"
#include "platform/thread.h"
#include "platform/wake_signal.h"
#include "recording/recording_file.h"
#include "recording/wav_file_writer.h"

namespace warblex {

// The disk side of one recorder during an engine run, so that its audio thread never touches
// the disk.
//
// Design: the recorder keeps all its decisions (peaks, hold, cut-off, master and slave,
// statistics of what it heard) on the audio thread and hands the file operations, in order,
// to this queue: open a recording under a base name, append a block, finish the recording
// (keep, discard, or leave it), and post the recorder's notifications in their place among
// them. A writer thread of this recorder's own runs them: it creates,
// writes, patches, closes, moves and deletes the files and counts the endings and failed
// writes into the bird's statistics, exactly as the recorder did inline before. One thread per
// recorder, so that a slow folder (an SD card, a network share, a move that copies across file
// systems) holds up only the bird that writes there; the other birds of the same capture go
// on. It sleeps while the queue is empty; every job queued wakes it (a futex, no lock).
//
// The queue is two single-producer rings allocated at Start and never grown: one of jobs and
// one of samples, sized for the pre-buffer plus kQueuedSeconds of audio. The producer is the
// recorder under its lock (its audio thread, or the host's thread for a command, or a master
// that has parked it), so one thread at a time. Nothing on the producer side allocates, locks
// or waits: when a ring is full the block is not queued but counted as lost, for the recording
// and in the bird's statistics (blocksLost), and the audio thread goes on. One job is always
// held back for the end of an open recording, so every recording that was opened is finished.
//
// Stop waits until everything queued has been done, so that once it returns every file is in
// its final place and the statistics are final.
class FileQueue {
  public:
    // Audio a queue holds, besides the pre-buffer: enough to ride out a slow disk for a few
    // seconds, small enough that hundreds of birds fit in little memory (the rings' pages are
    // all touched once they have wrapped).
    static constexpr uint32_t kQueuedSeconds = 4;
    // Jobs: one per block, so 2048 cover the queued seconds even in blocks of 86 samples.
    static constexpr size_t kJobCapacity = 2048;
    static constexpr size_t kNameSlots = 8;
    static constexpr size_t kMaxBaseName = 120;
    // Longest sleep of an idle writer thread between looks at its queue.
    static constexpr uint32_t kIdleMs = 100;

    FileQueue() = default;
    // Stops (finishing the queue) when still running.
    ~FileQueue();
    FileQueue(const FileQueue&) = delete;
    FileQueue& operator=(const FileQueue&) = delete;

    // Host's thread: sizes the rings for `preBufferSamples` plus kQueuedSeconds and starts the
    // writer thread. False (and not running) when the rings cannot be had.
    bool Start(const FileDestination& destination, size_t preBufferSamples);
    // Host's thread: returns once every job queued before has been done; the thread ends.
    void Stop();
    bool running() const { return running_.load(std::memory_order_acquire); }

    // Producer. Queues the start of a recording; false when there is no room (the recording is
    // then lost: its blocks and its end are not queued).
    bool Open(std::string_view baseName, const RecordingStartFacts& start = {});
    // Producer. Queues a block of the open recording; false when there is no room or no
    // recording is open on the queue.
    bool Write(std::span<const int16_t> block);
    // Producer. Queues the end of the open recording; nothing when none is open on the queue.
    // Once the file is in its place, the writer thread writes its line in the recording log.
    void Finish(const RecordingFinish& finish);
    // Producer. Queues a notification of the bird, posted by the writer thread once the file
    // operations queued before it are done (a host told that a recording stopped finds its
    // file in place); false (the code is dropped) when there is no room.
    bool Notify(BirdEvent code);

    // Writer thread: runs one queued job; false when there was none.
    bool RunOne();

  private:
    enum class JobKind : uint8_t { Open, Write, Finish, Notify };
    // Small, since the ring holds thousands: a Finish keeps its reason and peak count in the
    // fields that a Write uses for its length.
    struct Job {
        JobKind kind;
        RecordingEnd end;
        bool peaksCounted;
        FileEnding ending;
        BirdEvent code;
        uint32_t samples;  // a Write's length; a Finish's peak count
    };
    struct Name {
        char text[kMaxBaseName + 1];
        RecordingStartFacts start;
    };

    size_t FreeJobs() const;
    void PushJob(const Job& job);
    void WriteQueued(uint32_t samples);
    void Run();

    FileDestination destination_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    platform::Thread thread_;
    platform::WakeSignal wake_;

    platform::PageBuffer jobBuffer_;
    platform::PageBuffer sampleBuffer_;
    platform::PageBuffer scratchBuffer_;
    Job* jobs_ = nullptr;
    int16_t* samples_ = nullptr;
    int16_t* scratch_ = nullptr;
    size_t sampleCapacity_ = 0;
    size_t scratchCapacity_ = 0;
    Name names_[kNameSlots] = {};

    // Producer's positions (read by the writer with acquire).
    std::atomic<uint64_t> jobTail_{0};
    std::atomic<uint64_t> nameTail_{0};
    uint64_t sampleTail_ = 0;
    bool openOnQueue_ = false;
    // Writer's positions (read by the producer with acquire).
    std::atomic<uint64_t> jobHead_{0};
    std::atomic<uint64_t> nameHead_{0};
    std::atomic<uint64_t> sampleHead_{0};
    // Writer thread only.
    std::unique_ptr<WavFileWriter> file_;
};

// The writer a recorder uses while its files go through a FileQueue: it keeps the recording's
// counts (bytes accepted, the cut-off timer) on the audio thread exactly as a file writer would
// and queues the blocks; the file itself is the writer thread's. One per recorder, reused for
// each recording, so starting a recording allocates nothing.
class QueuedFileWriter : public WavFileWriter {
  public:
    explicit QueuedFileWriter(FileQueue& queue) : queue_(queue) {}

    // Starts a recording under `baseName`: the counts start from 0 and the open is queued.
    void Begin(std::string_view baseName, BirdStatistics* statistics,
               const RecordingStartFacts& start = {});
    // Counts the block as a file would and queues it; a block the queue has no room for is
    // counted as lost.
    int32_t Process(std::span<const int16_t> block) override;
    // Queues the end of the recording.
    void End(const RecordingFinish& finish);

    // Blocks of this recording that were not queued.
    uint32_t blocksLost() const { return blocksLost_; }

  private:
    void CountLost();

    FileQueue& queue_;
    BirdStatistics* statistics_ = nullptr;
    uint32_t blocksLost_ = 0;
};

}  // namespace warblex
