/*
 * Runs a player thread that converts a file once and then plays it from the start on every
 * trigger. The record's operations reach the player through OnPlayer; they change state on the
 * control thread and signal the player thread through events. Start takes the callback and
 * StartThread clears the events; ThreadBody then prepares the sound, opens the output and loops in
 * ServeTriggers until quit is set. The first chunk is read ahead of each trigger, so that playback
 * can begin without reading the file.
 */
#include "modules/common/file_player.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "modules/common/sample_file.h"
#include "platform/file.h"

namespace module_common {
namespace {

constexpr size_t kChunkBytes = FilePlayer::kChunkSamples * sizeof(double);
constexpr uint16_t kReportedSettings = IoSettingPan | IoSettingVolume | IoSettingSampleRate;
// The one rate a player reports.
constexpr int32_t kReportedRate = 44100;

void IO_CALL IgnoreEvent(void*, int32_t) {}

// Runs one operation on the record's player; no exception leaves the module.
template <typename Operation>
IoResult OnPlayer(IoStreamRecord* record, Operation operation) {
    try {
        FilePlayer* player = record == nullptr ? nullptr : FilePlayer::Of(*record);
        if (player == nullptr)
            return IoFailed;
        return operation(*player);
    } catch (...) {
        return IoFailed;
    }
}

IoResult IO_CALL NotSupportedOp(IoStreamRecord*) {
    return IoNotSupported;
}

IoResult IO_CALL GetFilePathOp(IoStreamRecord* record, char* out) {
    return OnPlayer(record, [out](FilePlayer& player) { return player.GetFilePath(out); });
}

IoResult IO_CALL SetFilePathOp(IoStreamRecord* record, const char* path) {
    return OnPlayer(record, [path](FilePlayer& player) { return player.SetFilePath(path); });
}

IoResult IO_CALL SetSettingsOp(IoStreamRecord* record, const IoStreamSettings* settings) {
    return OnPlayer(record, [settings](FilePlayer& player) {
        return settings == nullptr ? IoInvalidArgument : player.SetSettings(*settings);
    });
}

IoResult IO_CALL GetSettingsOp(IoStreamRecord* record, IoStreamSettings* out) {
    return OnPlayer(record, [out](FilePlayer& player) {
        return out == nullptr ? IoInvalidArgument : player.GetSettings(*out);
    });
}

IoResult IO_CALL TriggerOp(IoStreamRecord* record, int32_t noWait) {
    return OnPlayer(record, [noWait](FilePlayer& player) { return player.Trigger(noWait); });
}

IoResult IO_CALL CancelOp(IoStreamRecord* record) {
    return OnPlayer(record, [](FilePlayer& player) { return player.Cancel(); });
}

// Reads up to one chunk of samples; the bytes read, 0 at the end or on failure.
size_t ReadChunk(SampleFile& sound, double* chunk) {
    size_t done = 0;
    auto* bytes = reinterpret_cast<char*>(chunk);
    // Read may return less than asked, so it is repeated until the chunk is full; what was
    // gathered before an end or error still counts as a short chunk.
    while (done < kChunkBytes) {
        int64_t n = sound.Read(bytes + done, kChunkBytes - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t RewindAndReadChunk(SampleFile& sound, double* chunk) {
    return sound.Rewind() ? ReadChunk(sound, chunk) : 0;
}

}  // namespace

FilePlayer::FilePlayer(IoStreamRecord& record) : record_(record) {}

FilePlayer::~FilePlayer() {
    // The subclass has stopped the thread already; this only covers a player never started.
    Stop();
}

void FilePlayer::InstallOperations() {
    record_.ReservedOp1 = NotSupportedOp;
    record_.GetFilePath = GetFilePathOp;
    record_.SetFilePath = SetFilePathOp;
    record_.SetSettings = SetSettingsOp;
    record_.GetSettings = GetSettingsOp;
    record_.ReservedOp2 = NotSupportedOp;
    record_.Trigger = TriggerOp;
    record_.Cancel = CancelOp;
    record_.moduleHandle = this;
}

FilePlayer* FilePlayer::Of(const IoStreamRecord& record) {
    // moduleHandle is an untyped pointer that input streams also set, so the Trigger pointer
    // serves as the type mark. Installing a different Trigger would make the operations here
    // return IoFailed.
    if (record.moduleHandle == nullptr || record.Trigger != TriggerOp)
        return nullptr;
    return static_cast<FilePlayer*>(record.moduleHandle);
}

void FilePlayer::TakeCallbackFromRecord() {
    doneCallback_ = record_.eventCallback != nullptr ? record_.eventCallback : IgnoreEvent;
    doneUserData_ = record_.userData;
}

IoResult FilePlayer::Start() {
    // While a thread runs it reads the callback, so it is taken only for a new thread.
    if (HasThread())
        return IoOk;
    TakeCallbackFromRecord();
    return StartThread();
}

IoResult FilePlayer::StartThread() {
    for (platform::Event* event :
         {&triggerEvent_, &wakeEvent_, &quitEvent_, &cancelEvent_, &exitedEvent_, &doneEvent_}) {
        // Quit is still set after an earlier Stop and would end the new thread at once; old
        // triggers are dropped as well.
        event->Reset();
    }
    try {
        thread_ = platform::Thread([this] { ThreadBody(); });
    } catch (const std::exception&) {
        return IoFailed;
    }
    return IoOk;
}

IoResult FilePlayer::Stop() {
    if (!HasThread())
        return IoOk;
    quitEvent_.Set();
    exitedEvent_.Wait(platform::kInfinite);
    thread_.Join();
    return IoOk;
}

IoResult FilePlayer::SetFilePath(const char* path) {
    if (path == nullptr)
        return IoInvalidArgument;
    if (strnlen(path, IoMaxFilePathLength + 1) > IoMaxFilePathLength)
        return IoTooLong;
    // The thread reads the path while it prepares, so it is ended before the path changes.
    bool restart = HasThread();
    if (restart)
        Stop();
    filePath_ = path;
    // StartThread rather than Start keeps the callback taken earlier, even if the record has
    // changed since.
    return restart ? StartThread() : IoOk;
}

IoResult FilePlayer::GetFilePath(char* out) const {
    if (out == nullptr)
        return IoInvalidArgument;
    // Copies the terminator too, so out needs room for IoMaxFilePathLength + 1 bytes.
    std::memcpy(out, filePath_.c_str(), filePath_.size() + 1);
    return IoOk;
}

IoResult FilePlayer::SetSettings(const IoStreamSettings& settings) {
    if ((settings.validMask & IoSettingVolume) == 0)
        return IoOk;
    volume_ = settings.volume;
    if (HasThread())
        wakeEvent_.Set();
    return IoOk;
}

IoResult FilePlayer::GetSettings(IoStreamSettings& out) const {
    out.pan = IoPanCentre;
    out.sampleRate = kReportedRate;
    out.volume = volume_;
    out.channel = 0;
    out.validMask = kReportedSettings;
    return IoOk;
}

IoResult FilePlayer::Trigger(int32_t noWait) {
    if (!HasThread()) {
        // Nothing can play: the sound counts as finished at once, on this thread.
        TakeCallbackFromRecord();
        doneCallback_(doneUserData_, IoEventPlaybackDone);
        return IoOk;
    }
    // Cleared before the trigger is set; the other way round, a quick sound could finish in
    // between and its completion be erased, leaving the wait below stuck.
    doneEvent_.Reset();
    triggerEvent_.Set();
    // A thread that ended by itself (its sound could not be prepared) never reports a sound
    // done; its end releases the wait instead.
    if (noWait == 0)
        platform::Event::WaitAny({&doneEvent_, &exitedEvent_}, platform::kInfinite);
    return IoOk;
}

IoResult FilePlayer::Cancel() {
    if (HasThread())
        cancelEvent_.Set();
    return IoOk;
}

void FilePlayer::ThreadBody() {
    SampleFile sound;
    std::unique_ptr<double[]> chunk(new (std::nothrow) double[kChunkSamples]);
    if (chunk && PrepareSound(sound) && OpenOutput())
        ServeTriggers(sound, chunk.get());
    doneEvent_.Set();
    sound.Close();
    // Runs even when OpenOutput was not reached, so a subclass must accept closing an output it
    // never opened.
    CloseOutput();
    // Set last: Stop takes it as the sign that the output is closed, then joins.
    exitedEvent_.Set();
}

bool FilePlayer::PrepareSound(SampleFile& sound) {
    if (!sound.Create(platform::TempPath()))
        return false;
    if (sound.ConvertFrom(filePath_))
        return true;
    sound.Close();
    return false;
}

void FilePlayer::ServeTriggers(SampleFile& sound, double* chunk) {
    size_t chunkBytes = RewindAndReadChunk(sound, chunk);
    while (true) {
        // A quit comes first: a stop does not wait for sounds still asked for.
        int signalled = platform::Event::WaitAny({&quitEvent_, &triggerEvent_, &wakeEvent_},
                                                 platform::kInfinite);
        if (signalled == 0) {
            return;
        } else if (signalled == 1) {
            PlayOnce(sound, chunk, chunkBytes);
        } else {
            wakeEvent_.Reset();
        }
    }
}

void FilePlayer::PlayOnce(SampleFile& sound, double* chunk, size_t& chunkBytes) {
    // Cleared before playing, not after: a trigger that arrives during the sound stays set and
    // ServeTriggers plays once more, however many came. A cancel from before this sound is
    // forgotten.
    triggerEvent_.Reset();
    cancelEvent_.Reset();
    bool cancelled = false;
    while (chunkBytes > 0) {
        WriteChunk(chunk, chunkBytes / sizeof(double));
        chunkBytes = ReadChunk(sound, chunk);
        if (cancelEvent_.IsSet() || quitEvent_.IsSet()) {
            // The next chunk is read before the events are tested, so a cancel during the last
            // chunk finds nothing left and counts as a normal end. A sound of 100000 samples is
            // written as 44100, 44100 and 11800; a cancel during the second leaves 11800 unplayed,
            // one during the third leaves none.
            cancelled = chunkBytes > 0;
            break;
        }
    }
    EndSound(cancelled);
    ReportDone();
    // Loads the first chunk for the next trigger through the reference; if the rewind fails the
    // size is 0, and the next trigger plays nothing but still reports completion.
    chunkBytes = RewindAndReadChunk(sound, chunk);
}

void FilePlayer::ReportDone() {
    // A waiting Trigger is released before the callback runs, so it may return while the callback
    // is still going or has not yet begun.
    doneEvent_.Set();
    doneCallback_(doneUserData_, IoEventPlaybackDone);
}

}  // namespace module_common
