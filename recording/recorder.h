#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "birds/settings_store.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/local_time.h"
#include "recording/file_queue.h"
#include "recording/high_pass_stage.h"
#include "recording/pre_buffer.h"
#include "recording/processing_element.h"
#include "recording/recording_file.h"
#include "recording/sample_block.h"
#include "recording/wav_file_writer.h"

namespace warblex {

class Bird;
class DisplayLink;
class SlaveRecorder;

// The last element of a bird's chain: keeps the pre-buffer, feeds the bird's display, and
// decides (in its subclass) when a WAV file is started, continued, kept or discarded.
//
// Three faces: a ProcessingElement fed by the chain on the audio thread, a SampleBlock read by
// the bird's view, and a SettingsListener on the bird's settings (host's thread).
//
// The master side of master and slave recording lives here too: a recorder lists the slave
// recorders that follow it, starts, keeps and discards their files with its own and posts
// their notifications; slaves driven by other audio threads are parked between their blocks
// while that happens (LockSlaves / UnlockSlaves).
//
// Files: with WriteFilesInBackground (the engine's way), a recorder hands every file operation
// to its FileQueue, whose writer thread does them; the audio thread never touches the disk.
// Without it (a recorder driven directly, as in unit tests) the operations run inline.
//
// Locking: `lock_` (recursive) is held for a whole block and by everything that touches the
// writer, the pre-buffer or the recording state. A master takes its slaves' locks after its own
// (master before slave), and the display link's lock is taken inside it.
class Recorder : public ProcessingElement, public SampleBlock, public SettingsListener {
  public:
    // Longest pre-buffer accepted, in samples (120 s, the most the settings pages offer).
    static constexpr int32_t kMaxPreBufferSamples = 5292000;
    // Distinct audio threads of slaves a master waits for.
    static constexpr int kMaxWaitHandles = 20;
    // How long a master waits for its slaves to park, and a slave stays parked.
    static constexpr uint32_t kParkSlavesTimeoutMs = 8000;
    static constexpr uint32_t kParkedTimeoutMs = 6000;

    using Clock = platform::LocalTime (*)();

    Recorder();
    ~Recorder() override;

    // ProcessingElement: Start resets and, when files are written in the background, starts
    // the writer thread; Stop ends the stream for the display, finishes an open recording
    // (FinishAtStop), resets, posts "recording stopped" and returns once the writer thread has
    // done everything queued.
    void Start() override;
    void Stop() override;

    // Host's thread, before Start: whether file operations go to a writer thread of this
    // recorder's own (FileQueue) instead of running inline.
    void WriteFilesInBackground(bool on) { writeInBackground_ = on; }

    // Lets a slave find its master among all recorders of the engine; nothing for the others.
    virtual void FindMaster(const std::vector<Recorder*>& recorders);
    // Releases the writer and zero-fills the pre-buffer; subclasses clear their counters.
    virtual void Reset();
    // Takes the bird's display link and the settings read once per engine start.
    virtual void AttachBird(Bird* bird);
    // Names and opens a new file, writes the pre-buffer and the block (which may be empty),
    // and starts the slaves' files under the same base name. An empty `baseName` is made from
    // the local clock.
    virtual void StartFile(std::span<const int16_t> block, std::string_view baseName);

    // SettingsListener: the mute flag.
    void OnGetLong(SettingsStore& store, int32_t id, int32_t& value) override;
    void OnSetLong(SettingsStore& store, int32_t id, int32_t value) override;
    void OnSetFloat(SettingsStore& store, int32_t id, float value) override;

    // Master side. False (and nothing changes) when the slave is this recorder or one of its
    // masters, however far up: masters never form a cycle.
    bool AddSlave(SlaveRecorder* slave);
    // Whether `other` is this recorder's master, or its master's, and so on.
    bool Follows(const Recorder* other) const;
    // The recorder this one follows, or null.
    Recorder* master() const { return master_; }
    // Ends an open recording as a stop does (kept when the class's rule keeps it, with the
    // slaves'); nothing when none is open. A slave calls it on its master when it stops first.
    void FinishAtStop();
    // The input went away and delivers no more: an open recording is ended as a stop ends it
    // and "recording stopped" is posted (for the slaves too). On the input's thread, after its
    // last block; nothing when no recording is open.
    void EndAtInputLoss();
    // Collects the ready events of slaves on other audio threads, once every slave has
    // delivered a block. Runs at the start of every block.
    void BuildWaitSet();
    // Enters `lock` and parks the slaves of other threads; false when they did not park within
    // kParkSlavesTimeoutMs (`lock` is still held). Always pair with UnlockSlaves.
    bool LockSlaves(platform::CriticalSection& lock);
    void UnlockSlaves(platform::CriticalSection& lock);

    // For tests and views.
    Bird* bird() const { return bird_; }
    bool monitorOnly() const { return monitorOnly_.load(std::memory_order_relaxed); }
    int32_t muted() const { return muted_.load(std::memory_order_relaxed); }
    uint64_t threadId() const { return threadId_.load(std::memory_order_relaxed); }
    const std::vector<SlaveRecorder*>& slaves() const { return slaves_; }
    int32_t waitCount() const;
    bool HasWriter() const;
    const PreBuffer& preBuffer() const { return preBuffer_; }
    // The clock that names files; tests fix it.
    void SetClock(Clock clock) { clock_ = clock; }

  protected:
    // The class's handling of one non-empty block, with `lock_` held.
    virtual void ProcessLocked(std::span<const int16_t> block) = 0;

    // The entry of recorders that decide for themselves: thread id, wait set, block under lock.
    int32_t ProcessUnderLock(std::span<const int16_t> block);
    // Hands `block` to ProcessLocked as this bird hears it: a muted bird hears silence of the
    // same length. The block itself is never changed, since other birds on the same channel
    // read it too.
    void ProcessAsHeard(std::span<const int16_t> block);
    // Conditions the block when the bird uses the filter, publishes it as the block shown and
    // feeds the display; counts it as heard. Answers the conditioned samples.
    std::span<const int16_t> ConditionAndShow(std::span<const int16_t> block);

    // Ends the open recording at a stop, with `lock_` held and a writer present. The base
    // keeps it; the peak recorder applies its own rule.
    virtual void EndOpenRecordingAtStop();

    // Lets go of the writer; an open recording is left where it is, uncounted.
    void ReleaseWriter();
    // End the open recording and the slaves' for the reason `why`; `peakCount` is the peak
    // samples that decided this recorder's recording, when peaks decided it.
    void KeepAll(RecordingEnd why, std::optional<uint32_t> peakCount = std::nullopt);
    void DiscardAll(RecordingEnd why, std::optional<uint32_t> peakCount = std::nullopt);
    // False while the bird's new recordings are held (a folder short of space): a recording
    // that would start now does not.
    bool MayStartRecording() const;
    void NotifyStarted();
    void NotifyStopped();
    // Posts a code of the bird (which must be set): through the file queue while it runs, so
    // that it follows the file operations before it, else at once.
    void Post(BirdEvent code);

    mutable platform::CriticalSection lock_;
    // The open recording's writer, or null: ownWriter_ inline, queuedWriter_ in the background.
    WavFileWriter* writer_ = nullptr;
    PreBuffer preBuffer_;
    HighPassStage filter_;
    Bird* bird_ = nullptr;
    DisplayLink* displayLink_ = nullptr;
    std::atomic<int32_t> useHighPass_{0};
    // Samples heard since Start, under lock_: where a recording begins (RecordingOutcome).
    uint64_t samplesHeard_ = 0;

  private:
    friend class SlaveRecorder;
    void EndAll(const RecordingFinish& finish);
    // Where endings are counted: the bird's statistics, unless nothing is written.
    BirdStatistics* EndingCounts() const;

    FileDestination destination_;
    bool writeInBackground_ = false;
    std::unique_ptr<WavFileWriter> ownWriter_;
    FileQueue fileQueue_;
    QueuedFileWriter queuedWriter_{fileQueue_};

    std::atomic<bool> monitorOnly_{false};
    std::atomic<int32_t> muted_{0};
    std::atomic<uint64_t> threadId_{0};
    Clock clock_;
    // The start time a master hands its slaves with their files, so that all lines of one
    // recording in the logs show the same start; empty for a recorder's own start.
    std::optional<platform::LocalTime> masterStart_;

    // Master side: the slaves, the event that releases parked slaves of other threads, their
    // ready events, and the busy flag that tells them to park.
    std::vector<SlaveRecorder*> slaves_;
    // The recorder this one follows (set by the master's AddSlave), or null.
    Recorder* master_ = nullptr;
    std::unique_ptr<platform::Event> sharedEvent_;
    std::array<platform::Event*, kMaxWaitHandles> waitHandles_{};
    // Set by each waited-for slave once it has left its parked wait, so that a release is never
    // missed by a slave that had not woken before the next LockSlaves reset the shared event.
    std::array<platform::Event*, kMaxWaitHandles> resumedHandles_{};
    int32_t waitCount_ = 0;
    bool waitSetBuilt_ = false;
    bool slavesParked_ = false;
    std::atomic<int32_t> ownBusyFlag_{0};
    // This recorder's busy flag, or its master's once it waits for a master on another thread.
    std::atomic<std::atomic<int32_t>*> busyFlagPointer_{&ownBusyFlag_};
};

}  // namespace warblex
