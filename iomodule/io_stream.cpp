/*
 * Drives one stream through two sets of module functions: opening, starting, stopping and closing
 * go through the owner's call table, while settings, file path and trigger go through function
 * pointers in the stream record itself. Both are handed the record's address. The record starts
 * zeroed, so the second set answers IoNotSupported until those pointers are filled in. The flags
 * open_ and started_ decide what Release still has to undo.
 */
#include "iomodule/io_stream.h"

#include <cstring>

#include "iomodule/io_module.h"

IoStreamSettings PreparedStreamSettings() {
    IoStreamSettings settings;
    std::memset(&settings, 0, sizeof settings);
    // Zero is not the centre position, so pan is set even for records whose validMask leaves it
    // out.
    settings.pan = IoPanCentre;
    return settings;
}

IoStream::IoStream(IoModule* owner, const IoDeviceInfo& info, int32_t direction,
                   const IoFormatSelection& selection)
    : IoDevice(owner, info), selection_(selection) {
    std::memset(&record_, 0, sizeof record_);
    record_.direction = direction;
    std::memcpy(record_.deviceId, info.deviceId, sizeof record_.deviceId);
    record_.format = selection;
}

IoStream::~IoStream() {
    Release();
}

IoResult IoStream::Open(int32_t groupKey) {
    if (owner_ == nullptr)
        return IoFailed;
    IoModuleTable* table = owner_->CallTable();
    if (table->OpenStream == nullptr)
        return IoNotSupported;
    IoResult result = table->OpenStream(table, &record_, groupKey);
    // A failed open leaves the flag false, so Release will not call CloseStream for it.
    open_ = result == IoOk;
    return result;
}

IoResult IoStream::Start() {
    if (owner_ == nullptr)
        return IoFailed;
    IoModuleTable* table = owner_->CallTable();
    if (table->StartStream == nullptr)
        return IoNotSupported;
    IoResult result = table->StartStream(table, &record_);
    if (result == IoOk)
        started_ = true;
    return result;
}

IoResult IoStream::Stop() {
    if (owner_ == nullptr)
        return IoFailed;
    IoModuleTable* table = owner_->CallTable();
    if (table->StopStream == nullptr)
        return IoNotSupported;
    IoResult result = table->StopStream(table, &record_);
    // Cleared even when the module reports failure, so Release makes no second attempt to stop.
    started_ = false;
    return result;
}

void IoStream::Release() {
    if (owner_ == nullptr || !open_)
        return;
    // Must come before CloseStream; the result is ignored, so a failed stop does not prevent the
    // close.
    if (started_)
        Stop();
    IoModuleTable* table = owner_->CallTable();
    if (table->CloseStream != nullptr)
        table->CloseStream(table, &record_);
    // Makes a repeated Release do nothing, as when the destructor runs after an explicit call.
    open_ = false;
}

IoResult IoStream::ApplySettings(const IoStreamSettings& settings) {
    if (owner_ == nullptr)
        return IoFailed;
    if (record_.SetSettings == nullptr)
        return IoNotSupported;
    return record_.SetSettings(&record_, &settings);
}

IoResult IoStream::SetGain(int16_t channel, float gain) {
    IoStreamSettings settings = PreparedStreamSettings();
    settings.gain = gain;
    settings.channel = channel;
    // Marks gain and channel as the fields being set; pan and volume hold only their prepared
    // defaults.
    settings.validMask = IoSettingGain | IoSettingChannel;
    return ApplySettings(settings);
}

IoResult IoStream::SetPan(int16_t channel, int32_t pan) {
    IoStreamSettings settings = PreparedStreamSettings();
    settings.pan = pan;
    settings.channel = channel;
    settings.validMask = IoSettingPan | IoSettingChannel;
    return ApplySettings(settings);
}

IoResult IoStream::SetVolume(int16_t channel, int32_t volume) {
    IoStreamSettings settings = PreparedStreamSettings();
    settings.volume = volume;
    settings.channel = channel;
    settings.validMask = IoSettingVolume | IoSettingChannel;
    return ApplySettings(settings);
}

IoResult IoStream::SetSoundFile(const std::string& path) {
    if (owner_ == nullptr)
        return IoFailed;
    if (record_.SetFilePath == nullptr)
        return IoNotSupported;
    return record_.SetFilePath(&record_, path.c_str());
}

IoResult IoStream::Trigger(int32_t noWait) {
    if (owner_ == nullptr)
        return IoFailed;
    if (record_.Trigger == nullptr)
        return IoNotSupported;
    return record_.Trigger(&record_, noWait);
}
