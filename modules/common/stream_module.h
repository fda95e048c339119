#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "iomodule/io_module_interface.h"
#include "modules/common/file_player.h"
#include "modules/common/input_stream.h"
#include "modules/common/module_base.h"

namespace module_common {

// The input streams of one device and group key that one capture thread serves. A subclass
// runs the thread; Start and Stop follow the contract (after Stop no callback runs any more).
class CaptureBase {
  public:
    CaptureBase() = default;
    virtual ~CaptureBase() = default;
    CaptureBase(const CaptureBase&) = delete;
    CaptureBase& operator=(const CaptureBase&) = delete;

    virtual IoResult Start() = 0;
    virtual IoResult Stop() = 0;

    bool HasStreamOnChannel(int channel) const {
        return std::any_of(streams_.begin(), streams_.end(),
                           [channel](const auto& stream) { return stream->Channel() == channel; });
    }
    InputStream* FindStream(const void* moduleHandle) const {
        for (const auto& stream : streams_) {
            if (stream.get() == moduleHandle)
                return stream.get();
        }
        return nullptr;
    }
    InputStream& AddStream(IoStreamRecord& record) {
        streams_.push_back(std::make_unique<InputStream>(record));
        return *streams_.back();
    }
    // Deletes the stream, stopping the capture first (the thread holds copies of every
    // stream's callbacks); true when no stream is left.
    bool RemoveStream(InputStream& stream) {
        Stop();
        std::erase_if(streams_, [&stream](const auto& owned) { return owned.get() == &stream; });
        return streams_.empty();
    }

  protected:
    std::vector<InputStream*> Streams() const {
        std::vector<InputStream*> streams;
        for (const auto& stream : streams_)
            streams.push_back(stream.get());
        return streams;
    }

  private:
    std::vector<std::unique_ptr<InputStream>> streams_;  // in the order they were opened
};

// A module whose inputs are captures (CaptureBase) shared per device and group key, and whose
// outputs are file players, one per device. Device has Info() and HasDeviceId(); Capture is
// made from (const Device&, groupKey) and has Device() and GroupKey(); Player is made from
// (const Device&, IoStreamRecord&) and has Device(), Start(), Stop() and InstallOperations().
// A subclass discovers the devices in Init.
template <typename Device, typename Capture, typename Player>
class StreamModule : public ModuleBase {
  public:
    int32_t DeviceCount(int direction) const override {
        return static_cast<int32_t>(DevicesOf(direction).size());
    }
    IoResult CopyDevice(int direction, int32_t index, IoDeviceInfo* out) const override {
        return CopyDeviceInfo(DevicesOf(direction), index, out);
    }

    IoResult OpenStream(IoStreamRecord* record, int32_t groupKey) override {
        if (IoResult begun = BeginOpenStream(record, groupKey); begun != IoOk)
            return begun;
        const Device* device = FindDevice(record->direction, record->deviceId);
        if (device == nullptr || !CanServe(*device, record->format))
            return IoFailed;
        return record->direction == IoDirectionOutput ? OpenOutput(*record, *device)
                                                      : OpenInput(*record, *device, groupKey);
    }

    void CloseStream(IoStreamRecord* record) override {
        if (record == nullptr || record->moduleHandle == nullptr)
            return;
        if (Player* player = FindPlayer(*record)) {
            std::erase_if(players_, [player](const auto& owned) { return owned.get() == player; });
        } else if (Capture* capture = FindCapture(*record)) {
            if (capture->RemoveStream(*InputStream::Of(*record))) {
                std::erase_if(captures_,
                              [capture](const auto& owned) { return owned.get() == capture; });
            }
        }
        record->moduleHandle = nullptr;
    }

    IoResult StartStream(IoStreamRecord* record) override {
        if (record == nullptr || record->moduleHandle == nullptr)
            return IoInvalidArgument;
        if (Player* player = FindPlayer(*record))
            return player->Start();
        if (Capture* capture = FindCapture(*record))
            return capture->Start();
        return IoInvalidArgument;
    }

    IoResult StopStream(IoStreamRecord* record) override {
        if (record == nullptr || record->moduleHandle == nullptr)
            return IoInvalidArgument;
        if (Player* player = FindPlayer(*record))
            return player->Stop();
        if (Capture* capture = FindCapture(*record))
            return capture->Stop();
        return IoInvalidArgument;
    }

  protected:
    using DeviceList = std::vector<std::unique_ptr<Device>>;

    // Ends every stream, then forgets the devices.
    void ReleaseAll() {
        players_.clear();
        captures_.clear();
        inputDevices_.clear();
        outputDevices_.clear();
    }

    // Whether the device can serve the selection: exactly one channel, one the device's format
    // has (a device without formats serves none).
    virtual bool CanServe(const Device& device, const IoFormatSelection& format) const {
        const IoDeviceInfo& info = device.Info();
        const int channel = format.channelMap[0];
        return info.formatCount > 0 && format.channelCount == 1 && channel >= 0 &&
               channel < info.formats[0].channelCount;
    }

    DeviceList inputDevices_;
    DeviceList outputDevices_;

  private:
    const DeviceList& DevicesOf(int direction) const {
        return direction == IoDirectionInput ? inputDevices_ : outputDevices_;
    }

    const Device* FindDevice(int direction, const uint8_t* deviceId) const {
        if (direction != IoDirectionInput && direction != IoDirectionOutput)
            return nullptr;
        for (const auto& device : DevicesOf(direction)) {
            if (device->HasDeviceId(deviceId))
                return device.get();
        }
        return nullptr;
    }

    IoResult OpenOutput(IoStreamRecord& record, const Device& device) {
        const bool taken = std::any_of(players_.begin(), players_.end(),
                                       [&device](const auto& p) { return &p->Device() == &device; });
        if (taken)
            return IoFailed;
        players_.push_back(std::make_unique<Player>(device, record));
        players_.back()->InstallOperations();
        return IoOk;
    }

    IoResult OpenInput(IoStreamRecord& record, const Device& device, int32_t groupKey) {
        const int channel = record.format.channelMap[0];
        auto found = std::find_if(captures_.begin(), captures_.end(), [&](const auto& capture) {
            return &capture->Device() == &device && capture->GroupKey() == groupKey;
        });
        const bool newCapture = found == captures_.end();
        Capture* capture = nullptr;
        if (!newCapture) {
            capture = found->get();
            if (capture->HasStreamOnChannel(channel))
                return IoFailed;
        } else {
            captures_.push_back(std::make_unique<Capture>(device, groupKey));
            capture = captures_.back().get();
        }
        try {
            capture->AddStream(record).InstallOperations();
        } catch (const std::bad_alloc&) {
            if (newCapture)
                captures_.pop_back();
            return IoOutOfMemory;
        }
        return IoOk;
    }

    Player* FindPlayer(const IoStreamRecord& record) const {
        for (const auto& player : players_) {
            if (static_cast<FilePlayer*>(player.get()) == record.moduleHandle)
                return player.get();
        }
        return nullptr;
    }

    Capture* FindCapture(const IoStreamRecord& record) const {
        for (const auto& capture : captures_) {
            if (capture->FindStream(record.moduleHandle) != nullptr)
                return capture.get();
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<Capture>> captures_;
    std::vector<std::unique_ptr<Player>> players_;
};

}  // namespace module_common
