#pragma once

#include <cstdint>
#include <string>

#include "iomodule/io_device.h"
#include "iomodule/io_module_interface.h"

// One open stream of a module's device, owned by whoever opened it (through IoModule::OpenInput
// or OpenOutput). The stream record stays at one address for the stream's whole life, since
// the module identifies the stream by it.
//
// Every operation answers IoFailed when the stream has no owner module and IoNotSupported when
// the module left the slot it needs null, without calling the module. Operations are for the
// control thread; callbacks arrive on module threads and the stream touches none of its state
// from them.
class IoStream : public IoDevice {
  public:
    // A stream of `owner`'s device `info`, not yet opened: the record's direction, deviceId and
    // format are set from the arguments, everything else is zero.
    IoStream(IoModule* owner, const IoDeviceInfo& info, int32_t direction,
             const IoFormatSelection& selection);
    // Releases the stream (see Release).
    ~IoStream() override;

    // OpenStream with the owner's table, the record and `groupKey`.
    IoResult Open(int32_t groupKey);
    bool IsOpen() const { return open_; }

    IoResult Start();
    IoResult Stop();
    // CloseStream with the record when the stream is open (stopping it first when it is still
    // started, so that no callback can reach a listener that is about to go away). Deleting the
    // stream releases it; Release lets an owner close it earlier.
    void Release();

    IoResult SetGain(int16_t channel, float gain);        // validMask 0x14
    IoResult SetPan(int16_t channel, int32_t pan);        // validMask 0x05
    IoResult SetVolume(int16_t channel, int32_t volume);  // validMask 0x06
    IoResult SetSoundFile(const std::string& path);
    IoResult Trigger(int32_t noWait);

    // Stored in the record; set them after opening and before Start.
    void SetSampleCallback(IoSampleCallbackFn callback) { record_.sampleCallback = callback; }
    void SetEventCallback(IoEventCallbackFn callback) { record_.eventCallback = callback; }
    void SetUserData(void* userData) { record_.userData = userData; }

    const IoFormatSelection& Selection() const { return selection_; }
    const IoStreamRecord& Record() const { return record_; }

  private:
    IoResult ApplySettings(const IoStreamSettings& settings);

    IoFormatSelection selection_;
    IoStreamRecord record_;
    bool open_ = false;
    bool started_ = false;
};

// A settings record as the host prepares it: zero-filled with pan 2 (centre).
IoStreamSettings PreparedStreamSettings();
