#pragma once

#include <cstdint>
#include <string>

#include "daqmx/daqmx.h"
#include "iomodule/io_module_interface.h"
#include "modules/nidaq/nidaq_device.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace nidaq {

class SampleFile;

// One open output stream: plays a WAV file through the device's output task on every trigger.
//
// The player thread prepares the sound once (into a sample file) and then waits for triggers;
// the control thread talks to it only through the events.
class NidaqPlayer {
  public:
    // Samples written to NI-DAQmx per call: one second at 44100 Hz.
    static constexpr size_t kChunkSamples = 44100;

    NidaqPlayer(const NidaqDevice& device, IoStreamRecord& record, int32_t groupKey);
    ~NidaqPlayer();  // stops the thread
    NidaqPlayer(const NidaqPlayer&) = delete;
    NidaqPlayer& operator=(const NidaqPlayer&) = delete;

    // Puts this stream's operations into its record.
    void InstallOperations();

    const NidaqDevice& Device() const { return device_; }
    IoStreamRecord& Record() { return record_; }
    int32_t GroupKey() const { return groupKey_; }

    IoResult Start();
    // Ends the thread: a sound being played stops after the chunk being written, and triggers
    // still pending are not played.
    IoResult Stop();

    IoResult SetFilePath(const char* path);
    IoResult GetFilePath(char* out) const;
    IoResult SetSettings(const IoStreamSettings& settings);
    IoResult GetSettings(IoStreamSettings& out) const;
    IoResult Trigger(int32_t noWait);
    IoResult Cancel();

  private:
    bool HasThread() const { return thread_.Joinable(); }
    void TakeCallbackFromRecord();
    IoResult StartThread();
    void ThreadBody();
    bool PrepareSound(SampleFile& sound);
    void ServeTriggers(SampleFile& sound, TaskHandle task, double* chunk);
    void PlayOnce(SampleFile& sound, TaskHandle task, double* chunk, size_t& chunkBytes);
    void ReportDone();

    const NidaqDevice& device_;
    IoStreamRecord& record_;
    const int32_t groupKey_;
    IoEventCallbackFn doneCallback_ = nullptr;
    void* doneUserData_ = nullptr;
    platform::Event triggerEvent_;
    platform::Event wakeEvent_;
    platform::Event quitEvent_;
    platform::Event cancelEvent_;
    platform::Event exitedEvent_;
    platform::Event doneEvent_;
    platform::Thread thread_;
    std::string filePath_;  // read by the thread only while it prepares
    int32_t volume_ = 0;    // stored and reported; the output is not scaled
};

}  // namespace nidaq
