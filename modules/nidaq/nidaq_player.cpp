#include "modules/nidaq/nidaq_player.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "modules/nidaq/loaded_task.h"
#include "modules/nidaq/module_identity.h"
#include "modules/nidaq/sample_file.h"
#include "platform/file.h"

namespace nidaq {
namespace {

constexpr size_t kChunkBytes = NidaqPlayer::kChunkSamples * sizeof(double);
constexpr uint16_t kReportedSettings = IoSettingPan | IoSettingVolume | IoSettingSampleRate;

void IO_CALL IgnoreEvent(void*, int32_t) {}

NidaqPlayer* PlayerOf(IoStreamRecord* record) {
    return record == nullptr ? nullptr : static_cast<NidaqPlayer*>(record->moduleHandle);
}

// Runs one operation on the record's player; no exception leaves the module.
template <typename Operation>
IoResult OnPlayer(IoStreamRecord* record, Operation operation) {
    try {
        NidaqPlayer* player = PlayerOf(record);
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
    return OnPlayer(record, [out](NidaqPlayer& player) { return player.GetFilePath(out); });
}

IoResult IO_CALL SetFilePathOp(IoStreamRecord* record, const char* path) {
    return OnPlayer(record, [path](NidaqPlayer& player) { return player.SetFilePath(path); });
}

IoResult IO_CALL SetSettingsOp(IoStreamRecord* record, const IoStreamSettings* settings) {
    return OnPlayer(record, [settings](NidaqPlayer& player) {
        return settings == nullptr ? IoInvalidArgument : player.SetSettings(*settings);
    });
}

IoResult IO_CALL GetSettingsOp(IoStreamRecord* record, IoStreamSettings* out) {
    return OnPlayer(record, [out](NidaqPlayer& player) {
        return out == nullptr ? IoInvalidArgument : player.GetSettings(*out);
    });
}

IoResult IO_CALL TriggerOp(IoStreamRecord* record, int32_t noWait) {
    return OnPlayer(record, [noWait](NidaqPlayer& player) { return player.Trigger(noWait); });
}

IoResult IO_CALL CancelOp(IoStreamRecord* record) {
    return OnPlayer(record, [](NidaqPlayer& player) { return player.Cancel(); });
}

// Reads up to one chunk of samples; the bytes read, 0 at the end or on failure.
size_t ReadChunk(SampleFile& sound, double* chunk) {
    size_t done = 0;
    auto* bytes = reinterpret_cast<char*>(chunk);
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

NidaqPlayer::NidaqPlayer(const NidaqDevice& device, IoStreamRecord& record, int32_t groupKey)
    : device_(device), record_(record), groupKey_(groupKey) {}

NidaqPlayer::~NidaqPlayer() {
    Stop();
}

void NidaqPlayer::InstallOperations() {
    record_.ReservedOp1 = NotSupportedOp;
    record_.GetFilePath = GetFilePathOp;
    record_.SetFilePath = SetFilePathOp;
    record_.SetSettings = SetSettingsOp;
    record_.GetSettings = GetSettingsOp;
    record_.ReservedOp2 = NotSupportedOp;
    record_.Trigger = TriggerOp;
    record_.Cancel = CancelOp;
}

void NidaqPlayer::TakeCallbackFromRecord() {
    doneCallback_ = record_.eventCallback != nullptr ? record_.eventCallback : IgnoreEvent;
    doneUserData_ = record_.userData;
}

IoResult NidaqPlayer::Start() {
    // While a thread runs it reads the callback, so it is taken only for a new thread.
    if (HasThread())
        return IoOk;
    TakeCallbackFromRecord();
    return StartThread();
}

IoResult NidaqPlayer::StartThread() {
    for (platform::Event* event :
         {&triggerEvent_, &wakeEvent_, &quitEvent_, &cancelEvent_, &exitedEvent_, &doneEvent_}) {
        event->Reset();
    }
    try {
        thread_ = platform::Thread([this] { ThreadBody(); });
    } catch (const std::exception&) {
        return IoFailed;
    }
    return IoOk;
}

IoResult NidaqPlayer::Stop() {
    if (!HasThread())
        return IoOk;
    quitEvent_.Set();
    exitedEvent_.Wait(platform::kInfinite);
    thread_.Join();
    return IoOk;
}

IoResult NidaqPlayer::SetFilePath(const char* path) {
    if (path == nullptr)
        return IoInvalidArgument;
    if (strnlen(path, IoMaxFilePathLength + 1) > IoMaxFilePathLength)
        return IoTooLong;
    // The thread reads the path while it prepares, so it is ended before the path changes.
    bool restart = HasThread();
    if (restart)
        Stop();
    filePath_ = path;
    return restart ? StartThread() : IoOk;
}

IoResult NidaqPlayer::GetFilePath(char* out) const {
    if (out == nullptr)
        return IoInvalidArgument;
    std::memcpy(out, filePath_.c_str(), filePath_.size() + 1);
    return IoOk;
}

IoResult NidaqPlayer::SetSettings(const IoStreamSettings& settings) {
    if ((settings.validMask & IoSettingVolume) == 0)
        return IoOk;
    volume_ = settings.volume;
    if (HasThread())
        wakeEvent_.Set();
    return IoOk;
}

IoResult NidaqPlayer::GetSettings(IoStreamSettings& out) const {
    out.pan = IoPanCentre;
    out.sampleRate = static_cast<int32_t>(kReportedRate);
    out.volume = volume_;
    out.channel = 0;
    out.validMask = kReportedSettings;
    return IoOk;
}

IoResult NidaqPlayer::Trigger(int32_t noWait) {
    if (!HasThread()) {
        // Nothing can play: the sound counts as finished at once, on this thread.
        TakeCallbackFromRecord();
        doneCallback_(doneUserData_, IoEventPlaybackDone);
        return IoOk;
    }
    doneEvent_.Reset();
    triggerEvent_.Set();
    // A thread that ended by itself (its sound could not be prepared) never reports a sound
    // done; its end releases the wait instead.
    if (noWait == 0)
        platform::Event::WaitAny({&doneEvent_, &exitedEvent_}, platform::kInfinite);
    return IoOk;
}

IoResult NidaqPlayer::Cancel() {
    if (HasThread())
        cancelEvent_.Set();
    return IoOk;
}

void NidaqPlayer::ThreadBody() {
    SampleFile sound;
    LoadedTask task;
    bool started = false;
    std::unique_ptr<double[]> chunk(new (std::nothrow) double[kChunkSamples]);
    if (chunk && PrepareSound(sound) && task.Load(device_.TaskName()) &&
        DAQmxStartTask(task.Handle()) >= 0) {
        started = true;
        ServeTriggers(sound, task.Handle(), chunk.get());
    }
    doneEvent_.Set();
    sound.Close();
    if (started)
        DAQmxStopTask(task.Handle());
    task.Clear();
    exitedEvent_.Set();
}

bool NidaqPlayer::PrepareSound(SampleFile& sound) {
    if (!sound.Create(platform::TempPath()))
        return false;
    if (sound.ConvertFrom(filePath_))
        return true;
    sound.Close();
    return false;
}

void NidaqPlayer::ServeTriggers(SampleFile& sound, TaskHandle task, double* chunk) {
    size_t chunkBytes = RewindAndReadChunk(sound, chunk);
    while (true) {
        // A quit comes first: a stop does not wait for sounds still asked for.
        int signalled = platform::Event::WaitAny({&quitEvent_, &triggerEvent_, &wakeEvent_},
                                                 platform::kInfinite);
        if (signalled == 0) {
            return;
        } else if (signalled == 1) {
            PlayOnce(sound, task, chunk, chunkBytes);
        } else {
            wakeEvent_.Reset();
        }
    }
}

void NidaqPlayer::PlayOnce(SampleFile& sound, TaskHandle task, double* chunk, size_t& chunkBytes) {
    triggerEvent_.Reset();
    cancelEvent_.Reset();
    while (chunkBytes > 0) {
        int32 written = 0;
        // A failed write is not acted on: the sound goes on with the next chunk.
        DAQmxWriteAnalogF64(task, static_cast<int32>(chunkBytes / sizeof(double)), 0,
                            DAQmx_Val_WaitInfinitely, DAQmx_Val_GroupByChannel, chunk, &written,
                            nullptr);
        chunkBytes = ReadChunk(sound, chunk);
        if (cancelEvent_.IsSet() || quitEvent_.IsSet())
            break;
    }
    ReportDone();
    chunkBytes = RewindAndReadChunk(sound, chunk);
}

void NidaqPlayer::ReportDone() {
    doneEvent_.Set();
    doneCallback_(doneUserData_, IoEventPlaybackDone);
}

}  // namespace nidaq
