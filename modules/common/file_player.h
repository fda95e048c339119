#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "iomodule/io_module_interface.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace module_common {

class SampleFile;

// One open output stream that plays a WAV file on every trigger: the rules every file-playing
// device of this system's modules follows, whatever it writes to.
//
// The player thread prepares the sound once (into a sample file of 64-bit values, one per
// sample) and then waits for triggers; the control thread talks to it only through the events.
// A trigger while a sound plays asks for one more playback after it; Cancel ends the sound
// after the chunk being written; the completion event follows every sound, cancelled or not.
//
// A subclass supplies the output: it opens it on the player thread, takes the sound chunk by
// chunk (each call may block until the output has accepted the chunk), is told when a sound
// ends, and closes it when the thread ends. A subclass calls Stop() in its destructor, since
// the thread calls its hooks.
class FilePlayer {
  public:
    // Samples handed to the output per chunk: one second at 44100 Hz.
    static constexpr size_t kChunkSamples = 44100;

    explicit FilePlayer(IoStreamRecord& record);
    virtual ~FilePlayer();
    FilePlayer(const FilePlayer&) = delete;
    FilePlayer& operator=(const FilePlayer&) = delete;

    // Puts this stream's operations into its record and makes the record's moduleHandle this
    // player.
    void InstallOperations();
    // The player a record opened by InstallOperations belongs to; null for any other.
    static FilePlayer* Of(const IoStreamRecord& record);

    IoStreamRecord& Record() { return record_; }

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

  protected:
    // Player thread: makes the output ready to take sound; false ends the thread.
    virtual bool OpenOutput() = 0;
    // Player thread: plays `count` samples (integer values -32768 to 32767); returns once the
    // output has taken them. A failed write is not acted on: the sound goes on.
    virtual void WriteChunk(const double* chunk, size_t count) = 0;
    // Player thread: the sound has been handed over to its end, or was cancelled.
    virtual void EndSound(bool cancelled) { (void)cancelled; }
    // Player thread, at its end: releases what OpenOutput made (also after it failed).
    virtual void CloseOutput() = 0;
    // The volume last set, in hundredths of a decibel (stored and reported).
    int32_t Volume() const { return volume_; }

  private:
    bool HasThread() const { return thread_.Joinable(); }
    void TakeCallbackFromRecord();
    IoResult StartThread();
    void ThreadBody();
    bool PrepareSound(SampleFile& sound);
    void ServeTriggers(SampleFile& sound, double* chunk);
    void PlayOnce(SampleFile& sound, double* chunk, size_t& chunkBytes);
    void ReportDone();

    IoStreamRecord& record_;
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

}  // namespace module_common
