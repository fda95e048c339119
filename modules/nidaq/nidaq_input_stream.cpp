/*
 * Lets the host read and change the gain of one input channel, and gives a starting capture what
 * it needs to deliver samples. The host calls function pointers in the stream record; these find
 * the stream through moduleHandle and forward to it. The gain is kept twice: in the stream, where
 * it outlasts a capture run, and in the channel entry that AttachEntry connects.
 */
#include "modules/nidaq/nidaq_input_stream.h"

#include "modules/nidaq/module_identity.h"

namespace nidaq {
namespace {

constexpr uint16_t kReportedSettings = IoSettingSampleRate | IoSettingGain;

void IO_CALL IgnoreSamples(void*, const int16_t*, int32_t) {}

NidaqInputStream* StreamOf(IoStreamRecord* record) {
    // moduleHandle is untyped, so it must have been stored as exactly a NidaqInputStream pointer.
    return record == nullptr ? nullptr : static_cast<NidaqInputStream*>(record->moduleHandle);
}

IoResult IO_CALL SetSettingsOp(IoStreamRecord* record, const IoStreamSettings* settings) {
    try {
        NidaqInputStream* stream = StreamOf(record);
        if (stream == nullptr || settings == nullptr)
            return IoInvalidArgument;
        return stream->SetSettings(*settings);
    } catch (...) {
        // An exception must not cross the function pointer into the host, so it becomes a plain
        // failure.
        return IoFailed;
    }
}

IoResult IO_CALL GetSettingsOp(IoStreamRecord* record, IoStreamSettings* out) {
    try {
        NidaqInputStream* stream = StreamOf(record);
        if (stream == nullptr || out == nullptr)
            return IoInvalidArgument;
        return stream->GetSettings(*out);
    } catch (...) {
        return IoFailed;
    }
}

}  // namespace

NidaqInputStream::NidaqInputStream(IoStreamRecord& record, NidaqCapture& capture)
    : record_(record), capture_(capture) {}

void NidaqInputStream::InstallOperations() {
    record_.SetSettings = SetSettingsOp;
    record_.GetSettings = GetSettingsOp;
}

StreamBinding NidaqInputStream::Bind() {
    // A record without a callback gets one that discards the samples, so the binding's sample
    // callback is never null.
    callback_ = record_.sampleCallback != nullptr ? record_.sampleCallback : IgnoreSamples;
    userData_ = record_.userData;
    return StreamBinding{Channel(), gain_, callback_, userData_, record_.eventCallback};
}

void NidaqInputStream::AttachEntry(ChannelEntry* entry) {
    platform::CriticalSectionLock hold(lock_);
    entry_ = entry;
}

IoResult NidaqInputStream::SetSettings(const IoStreamSettings& settings) {
    // Gain is the one setting taken; the others are ignored and still answered with IoOk.
    if ((settings.validMask & IoSettingGain) == 0)
        return IoOk;
    gain_ = settings.gain;
    platform::CriticalSectionLock hold(lock_);
    if (entry_ != nullptr)
        entry_->gain.store(gain_, std::memory_order_relaxed);
    return IoOk;
}

IoResult NidaqInputStream::GetSettings(IoStreamSettings& out) const {
    out.pan = 0;
    out.sampleRate = static_cast<int32_t>(kReportedRate);
    out.volume = 0;
    out.channel = 0;
    out.gain = gain_;
    out.validMask = kReportedSettings;
    return IoOk;
}

}  // namespace nidaq
