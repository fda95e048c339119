/*
 * Keeps the devices and open streams and turns the host's calls into work on players and captures.
 * OpenStream finds the device, checks its saved task and the channel, and creates the stream;
 * later calls find it again by the handle in the record. An output device has at most one player,
 * while input streams with the same device and group key share one capture. Players and captures
 * refer to devices by address, so the device lists must outlive them.
 */
#include "modules/nidaq/nidaq_module.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "modules/nidaq/daqmx_runtime.h"
#include "modules/nidaq/loaded_task.h"

namespace nidaq {

NidaqModule& NidaqModule::Instance() {
    static NidaqModule module;
    return module;
}

IoResult NidaqModule::Init() {
    // A library that stays mapped is loaded again into the same state: start afresh.
    ReleaseAll();
    // Without a runtime the module still loads, offers no device and says why.
    if (Daqmx().Load())
        lists_ = DiscoverDevices();
    return IoOk;
}

std::string NidaqModule::StatusText() const {
    return Daqmx().StatusText();
}

void NidaqModule::Term() {
    ReleaseAll();
}

void NidaqModule::ReleaseAll() {
    // Players and captures refer to the devices in lists_, so they are destroyed before the lists
    // are replaced.
    players_.clear();
    captures_.clear();
    lists_ = DeviceLists{};
}

const std::vector<std::unique_ptr<NidaqDevice>>& NidaqModule::DevicesOf(int direction) const {
    // Everything but input counts as output here; FindDevice therefore rejects unknown directions
    // before it asks.
    return direction == IoDirectionInput ? lists_.inputDevices : lists_.outputDevices;
}

int32_t NidaqModule::DeviceCount(int direction) const {
    return static_cast<int32_t>(DevicesOf(direction).size());
}

IoResult NidaqModule::CopyDevice(int direction, int32_t index, IoDeviceInfo* out) const {
    return module_common::CopyDeviceInfo(DevicesOf(direction), index, out);
}

const NidaqDevice* NidaqModule::FindDevice(int direction, const uint8_t* deviceId) const {
    if (direction != IoDirectionInput && direction != IoDirectionOutput)
        return nullptr;
    for (const auto& device : DevicesOf(direction)) {
        if (device->HasDeviceId(deviceId))
            return device.get();
    }
    return nullptr;
}

bool NidaqModule::TaskInUse(const NidaqDevice& device) const {
    // A capture counts only while it runs, a player for as long as it is open.
    bool captured = std::any_of(captures_.begin(), captures_.end(), [&device](const auto& c) {
        return &c->Device() == &device && c->IsRunning();
    });
    bool played = std::any_of(players_.begin(), players_.end(),
                              [&device](const auto& p) { return &p->Device() == &device; });
    return captured || played;
}

IoResult NidaqModule::OpenStream(IoStreamRecord* record, int32_t groupKey) {
    if (IoResult begun = module_common::BeginOpenStream(record, groupKey); begun != IoOk)
        return begun;

    const NidaqDevice* device = FindDevice(record->direction, record->deviceId);
    if (device == nullptr)
        return IoFailed;
    // The saved task must still load; a task held by a running stream evidently does.
    if (!TaskInUse(*device)) {
        LoadedTask check;
        if (!check.Load(device->TaskName()))
            return IoFailed;
    }
    const IoFormatSelection& format = record->format;
    int channel = format.channelMap[0];
    // A stream carries exactly one channel, numbered from zero: a device with 4 channels accepts 0
    // to 3. The sign is tested before the cast to size_t, which would turn -1 into a huge number.
    if (format.channelCount != 1 || channel < 0 ||
        static_cast<size_t>(channel) >= device->Channels().size()) {
        return IoFailed;
    }
    return record->direction == IoDirectionOutput ? OpenOutput(*record, *device, groupKey)
                                                  : OpenInput(*record, *device, groupKey);
}

IoResult NidaqModule::OpenOutput(IoStreamRecord& record, const NidaqDevice& device,
                                 int32_t groupKey) {
    // One player per device, whatever the group key, and even while the open player is idle.
    bool deviceTaken = std::any_of(players_.begin(), players_.end(),
                                   [&device](const auto& p) { return &p->Device() == &device; });
    if (deviceTaken)
        return IoFailed;
    players_.push_back(std::make_unique<NidaqPlayer>(device, record, groupKey));
    players_.back()->InstallOperations();
    return IoOk;
}

IoResult NidaqModule::OpenInput(IoStreamRecord& record, const NidaqDevice& device,
                                int32_t groupKey) {
    int channel = record.format.channelMap[0];
    // The group key is part of the match: the same device opened under another key gets its own
    // capture.
    auto found = std::find_if(captures_.begin(), captures_.end(), [&](const auto& capture) {
        return &capture->Device() == &device && capture->GroupKey() == groupKey;
    });
    NidaqCapture* capture = nullptr;
    bool newCapture = found == captures_.end();
    if (!newCapture) {
        capture = found->get();
        // Within a capture a channel belongs to one stream; a second request for it fails and
        // changes nothing.
        if (capture->HasStreamOnChannel(channel))
            return IoFailed;
    } else {
        captures_.push_back(std::make_unique<NidaqCapture>(device, groupKey));
        capture = captures_.back().get();
    }
    try {
        NidaqInputStream& stream = capture->AddStream(record);
        stream.InstallOperations();
        record.moduleHandle = &stream;
    } catch (const std::bad_alloc&) {
        // A capture made for this stream would otherwise stay behind without one. It is the last
        // element, so pop_back removes the right one; a capture that was already there stays.
        if (newCapture)
            captures_.pop_back();
        return IoOutOfMemory;
    }
    return IoOk;
}

NidaqPlayer* NidaqModule::FindPlayer(const IoStreamRecord& record) const {
    for (const auto& player : players_) {
        // The handle is untyped, so the player is compared as its FilePlayer base, whose address
        // need not equal that of the derived object.
        if (static_cast<module_common::FilePlayer*>(player.get()) == record.moduleHandle)
            return player.get();
    }
    return nullptr;
}

NidaqInputStream* NidaqModule::FindInputStream(const IoStreamRecord& record) const {
    for (const auto& capture : captures_) {
        if (NidaqInputStream* stream = capture->FindStream(record.moduleHandle))
            return stream;
    }
    return nullptr;
}

void NidaqModule::CloseStream(IoStreamRecord* record) {
    if (record == nullptr || record->moduleHandle == nullptr)
        return;
    if (NidaqPlayer* player = FindPlayer(*record)) {
        std::erase_if(players_, [player](const auto& owned) { return owned.get() == player; });
    } else if (NidaqInputStream* stream = FindInputStream(*record)) {
        // Fetched before RemoveStream, after which the stream must not be used. A true result
        // means that the capture goes too.
        NidaqCapture* capture = &stream->Capture();
        if (capture->RemoveStream(*stream)) {
            std::erase_if(captures_,
                          [capture](const auto& owned) { return owned.get() == capture; });
        }
    }
    // A closed record has no handle, so closing it again does nothing.
    record->moduleHandle = nullptr;
}

IoResult NidaqModule::StartStream(IoStreamRecord* record) {
    if (record == nullptr || record->moduleHandle == nullptr)
        return IoInvalidArgument;
    if (NidaqPlayer* player = FindPlayer(*record))
        return player->Start();
    // Start and Stop go to the shared capture, not to the single stream.
    if (NidaqInputStream* stream = FindInputStream(*record))
        return stream->Capture().Start();
    return IoInvalidArgument;
}

IoResult NidaqModule::StopStream(IoStreamRecord* record) {
    if (record == nullptr || record->moduleHandle == nullptr)
        return IoInvalidArgument;
    if (NidaqPlayer* player = FindPlayer(*record))
        return player->Stop();
    if (NidaqInputStream* stream = FindInputStream(*record))
        return stream->Capture().Stop();
    return IoInvalidArgument;
}

}  // namespace nidaq
