/*
 * Splits each captured block among the open input streams. Bind fixes each stream's callbacks,
 * channel and buffer; Deliver then hands out one block per call and Notify passes on events. The
 * gain is the one stream value that still changes in between: SetSettings stores it atomically and
 * Deliver reads it once per stream and block. The streams must outlive the binding, as the
 * listeners keep pointers to them.
 */
#include "modules/common/input_stream.h"

#include <algorithm>
#include <new>

#include "modules/common/sample_conversion.h"

namespace module_common {
namespace {

constexpr uint16_t kReportedSettings = IoSettingSampleRate | IoSettingGain;
constexpr int32_t kReportedRate = 44100;

void IO_CALL IgnoreSamples(void*, const int16_t*, int32_t) {}
void IO_CALL IgnoreEvent(void*, int32_t) {}

IoResult IO_CALL SetSettingsOp(IoStreamRecord* record, const IoStreamSettings* settings) {
    InputStream* stream = record == nullptr ? nullptr : InputStream::Of(*record);
    if (stream == nullptr || settings == nullptr)
        return IoInvalidArgument;
    return stream->SetSettings(*settings);
}

IoResult IO_CALL GetSettingsOp(IoStreamRecord* record, IoStreamSettings* out) {
    InputStream* stream = record == nullptr ? nullptr : InputStream::Of(*record);
    if (stream == nullptr || out == nullptr)
        return IoInvalidArgument;
    return stream->GetSettings(*out);
}

}  // namespace

void InputStream::InstallOperations() {
    record_.SetSettings = SetSettingsOp;
    record_.GetSettings = GetSettingsOp;
    record_.moduleHandle = this;
}

InputStream* InputStream::Of(const IoStreamRecord& record) {
    // The installed SetSettings pointer marks the record as an input stream's; without the test
    // another kind of stream's handle would be cast to the wrong type.
    if (record.moduleHandle == nullptr || record.SetSettings != SetSettingsOp)
        return nullptr;
    return static_cast<InputStream*>(record.moduleHandle);
}

IoResult InputStream::SetSettings(const IoStreamSettings& settings) {
    if ((settings.validMask & IoSettingGain) != 0)
        gain_.store(settings.gain, std::memory_order_relaxed);
    return IoOk;
}

IoResult InputStream::GetSettings(IoStreamSettings& out) const {
    out.pan = 0;
    out.sampleRate = kReportedRate;
    out.volume = 0;
    out.channel = 0;
    out.gain = Gain();
    out.validMask = kReportedSettings;
    return IoOk;
}

bool BlockFanOut::Bind(const std::vector<InputStream*>& streams, size_t channels, size_t frames) {
    listeners_.clear();
    channels_ = channels;
    frames_ = frames;
    for (InputStream* stream : streams) {
        IoStreamRecord& record = stream->Record();
        const int channel = stream->Interleaved() ? -1 : stream->Channel();
        // With 2048 frames of two channels, an interleaved stream gets 4096 samples and a
        // one-channel stream 2048.
        const size_t samples = channel < 0 ? frames * channels : frames;
        std::unique_ptr<int16_t[]> buffer(new (std::nothrow) int16_t[samples]());
        if (!buffer)
            return false;
        listeners_.push_back(Listener{
            stream, channel,
            record.sampleCallback != nullptr ? record.sampleCallback : IgnoreSamples,
            record.eventCallback != nullptr ? record.eventCallback : IgnoreEvent, record.userData,
            std::move(buffer)});
    }
    return true;
}

void BlockFanOut::Deliver(const int16_t* frames, size_t count) {
    // The buffers hold frames_ frames, so anything beyond is cut rather than written past their
    // end.
    count = std::min(count, frames_);
    for (Listener& listener : listeners_) {
        int16_t* out = listener.buffer.get();
        size_t samples = count;
        if (listener.channel < 0) {
            samples = count * channels_;
            std::copy(frames, frames + samples, out);
        } else {
            // Starting at the channel and stepping by channels_ picks one sample per frame:
            // channel 1 of 2 reads frames[1], frames[3], frames[5].
            const int16_t* in = frames + listener.channel;
            for (size_t i = 0; i < count; ++i)
                out[i] = in[i * channels_];
        }
        // Applied to the listener's own copy, so one stream's gain does not reach another's
        // samples.
        const float gain = listener.stream->Gain();
        if (gain != 1.0f) {
            for (size_t i = 0; i < samples; ++i)
                out[i] = ApplyGain(out[i], gain);
        }
        // The length passed is in bytes, two per sample: 2048 samples give 4096.
        listener.samples(listener.userData, out, static_cast<int32_t>(samples * 2));
    }
}

void BlockFanOut::Notify(int32_t code) const {
    for (const Listener& listener : listeners_)
        listener.events(listener.userData, code);
}

}  // namespace module_common
