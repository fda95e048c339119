#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IoStream;

namespace warblex {

class Bird;
class ClipDetector;
class EngineControlLink;
class ProcessingElement;
class Recorder;
class StereoSplitter;

// What a group's input callback saw during one run, so that a summary (or a test) can account
// for every block the module delivered: received - dropped is what entered the chain, and each
// of the group's recorders gets all of those. Blocks are dropped only while the delivery gate is
// closed, at the edges of a start and a stop. Written on the module's input thread with relaxed
// atomics (no lock on the audio path); each total is exact once the input stream has stopped.
// Shared, so that the totals of a run can be read after the engine has deleted the group.
//
// The module's own reports of audio it could not deliver are counted here too: reads of the
// device that failed and reads that found its buffer overrun (IoEventInputReadFailed and
// IoEventInputOverrun on the input stream). Each is one block the birds of the device never
// heard.
struct InputDeliveryCounts {
    std::atomic<uint64_t> blocksReceived{0};
    std::atomic<uint64_t> blocksDropped{0};  // received while the delivery gate was closed
    std::atomic<uint64_t> readsFailed{0};
    std::atomic<uint64_t> overruns{0};
    // The device went away (IoEventInputLost): no block follows.
    std::atomic<bool> inputLost{false};
};

// The status line that tells a bird at the stop what audio of its input was lost during the
// run: failed reads and overruns of its device, blocks dropped at the gate, and `blocksLost`,
// its own blocks that its file queue had no room for. Empty when nothing but gate drops was
// lost.
std::string AudioLostLine(const InputDeliveryCounts& counts, uint32_t blocksLost);

// The birds that share one input device during one engine run, and everything that exists only
// while the engine runs for them: the input stream, the members' output streams, their
// recorders and clip detectors and, for an interleaved two-channel input, the stereo splitter.
// The group never owns its birds.
//
// Per run, all on the host's thread: AddMember (while the engine assigns birds), Build,
// OpenStreams, CollectRecorders, Connect, StartStreams; at stop StopBirds, StopStreams, Finish;
// then destruction. The chain is built, connected and destroyed only while the delivery gate is
// closed. Blocks travel the chain on the module's input thread.
class InputGroup {
  public:
    InputGroup();
    // Stops and closes the streams, detaches every listener the group put on its members'
    // settings, then deletes the splitter, the recorders and the detectors (last first).
    ~InputGroup();
    InputGroup(const InputGroup&) = delete;
    InputGroup& operator=(const InputGroup&) = delete;

    void AddMember(Bird* bird);
    // Where the group posts engine notifications from its input thread (a lost input); may be
    // null. Set before the streams open.
    void SetEngineControl(const EngineControlLink* control) { engineControl_ = control; }
    // False for a group without members; otherwise whether the first member's input selection
    // is the same device as the bird's (channels not compared).
    bool SameInput(const Bird* bird) const;
    bool HasMember(const Bird* bird) const;

    // Creates each member's recorder and clip detector and links the chain; status lines tell
    // each member which side of the input it listens to.
    bool Build();
    // Opens the group's input stream and each member's valid output; false when the input does
    // not open. A missing output is not a failure.
    bool OpenStreams(int32_t groupKey);
    // Appends the group's recorders, in member order.
    void CollectRecorders(std::vector<Recorder*>& list) const;
    // Attaches the recorders to their birds' settings, marks the birds running and starts the
    // chain.
    void Connect();
    void StartStreams();
    void StopStreams();
    // Each member forgets its input stream and its settings drop all listeners.
    void StopBirds();
    // Stops the chain (an open recording is deleted) and tells every member the engine stopped;
    // a member whose audio was lost during the run is told how much first.
    void Finish();
    void CloseStreams();
    // Host's thread, while the streams run: once the device has gone away, a status line for
    // each member that says so.
    void ReportInputEvents();

    // Hands a block to the chain whose head is `head` unless the delivery gate is closed.
    static void InputBlockCallback(void* head, const int16_t* samples, int32_t byteCount);
    // The callbacks installed in the streams; they run on module threads. The input one counts
    // the block for `group` and passes it on as InputBlockCallback does.
    static void GroupBlockCallback(void* group, const int16_t* samples, int32_t byteCount);
    static void OutputEventCallback(void* bird, int32_t eventCode);
    // The input stream's event callback: counts the module's reports of lost audio for
    // `group`, whether or not the gate is open (they are the device's, not the chain's). A lost
    // device (IoEventInputLost, after its last block) ends every open recording of the group as
    // a stop does (the files hold every block that came) and is posted as
    // EngineEvent::InputLost and, for each member, BirdEvent::InputLost.
    static void InputEventCallback(void* group, int32_t eventCode);

    // For the engine's tests and the host's summaries.
    const std::vector<Bird*>& Members() const { return members_; }
    ProcessingElement* Head() const { return head_; }
    const StereoSplitter* Splitter() const { return splitter_.get(); }
    IoStream* InputStream() const { return inputStream_.get(); }
    const std::vector<std::unique_ptr<Recorder>>& Recorders() const { return recorders_; }
    bool IsStarted() const { return started_ != 0; }
    // This group's block totals; they outlive the group for whoever holds them.
    std::shared_ptr<const InputDeliveryCounts> DeliveryCounts() const { return counts_; }

  private:
    void DropDetectors();
    void DropRecorders();
    void DetachListeners();

    int32_t started_ = 0;
    ProcessingElement* head_ = nullptr;  // the splitter, a detector or a recorder; not owned here
    std::unique_ptr<StereoSplitter> splitter_;
    std::vector<std::unique_ptr<Recorder>> recorders_;
    std::vector<std::unique_ptr<ClipDetector>> detectors_;
    std::vector<Bird*> members_;
    std::unique_ptr<IoStream> inputStream_;
    // Each member's output stream (null when it has none), in member order. The bird keeps a
    // pointer to its own in its outputStream field.
    std::vector<std::unique_ptr<IoStream>> outputStreams_;
    bool listenersAttached_ = false;
    const std::shared_ptr<InputDeliveryCounts> counts_;
    // Each member's blocksLost when the chain started, so that the stop tells this run's.
    std::vector<uint32_t> blocksLostAtStart_;
    const EngineControlLink* engineControl_ = nullptr;
    // Whether ReportInputEvents has told the members that the device went away.
    bool lossReported_ = false;
};

}  // namespace warblex
