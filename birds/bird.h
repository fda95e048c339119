#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "birds/bird_settings.h"
#include "birds/bird_statistics.h"
#include "birds/control_links.h"
#include "birds/notifications.h"
#include "birds/recording_observer.h"

class IoStream;

namespace warblex {

// One recording channel: a bird's settings, the links to its control and panel, and, while the
// engine runs, its input and output streams.
//
// A bird registers itself in the BirdRegistry when it is built and leaves it when it is
// destroyed. It is owned by its bird control (or, until the controls exist, by the host or a
// test); it never owns its control, panel or streams.
//
// Threads:
// - Host's thread: everything, unless said otherwise.
// - Any thread (recorders, clip detectors, stream callbacks): Settings() with its "safe from any
//   thread" accessors, Name(), TempPath(), CompletedPath(), Identity(), PostBirdEvent().
class Bird {
  public:
    Bird();
    virtual ~Bird();
    Bird(const Bird&) = delete;
    Bird& operator=(const Bird&) = delete;

    BirdSettings& Settings() { return settings_; }
    const BirdSettings& Settings() const { return settings_; }

    // Gets go straight to the settings.
    int32_t GetLongValue(int32_t id) { return settings_.GetLongValue(id); }
    std::string GetStringValue(int32_t id) { return settings_.GetStringValue(id); }
    float GetFloatValue(int32_t id) { return settings_.GetFloatValue(id); }

    // Sets with their live effects (the bird control and the pages use these):
    // - long 4 and 5, while running and with a panel: the panel shows (value, Visualization);
    // - long 16, while running and with a panel: the panel shows (the bird's display mode,
    //   value), the display mode being 4 for a MonitorOnly bird and 5 otherwise;
    // - long 15, while running and with a panel: ForwardToDisplay(15, value);
    // - long 12 / 13, with an open output stream: its SetPan / SetVolume on all channels;
    // then the settings' set. (Long 28 and 29 store the same fields without any live effect.)
    void SetLongValue(int32_t id, int32_t value);
    // The settings' set; then for string 2 with an open output stream, the stream's
    // SetSoundFile with the stored path; for string 5 with a panel, the panel's SetBirdName.
    void SetStringValue(int32_t id, const std::string& text);
    // For float 1 while running: the input stream's SetGain on all channels; then the settings'
    // set.
    void SetFloatValue(int32_t id, float value);

    // Copies of the texts a recorder needs when it starts a file; safe from any thread.
    std::string Name() const { return settings_.Name(); }
    std::string TempPath() const { return settings_.TempPath(); }
    std::string CompletedPath() const { return settings_.CompletedPath(); }
    std::string Identity() const { return settings_.Identity(); }

    // The control and panel seams; each may be null. The control sets them (the panel once it
    // has created its window) and clears them before they go away.
    void SetControl(BirdControlLink* control) {
        control_.store(control, std::memory_order_release);
    }
    BirdControlLink* Control() const { return control_.load(std::memory_order_acquire); }
    void SetPanel(BirdPanelLink* panel) { panel_.store(panel, std::memory_order_release); }
    BirdPanelLink* Panel() const { return panel_.load(std::memory_order_acquire); }
    // The panel's display link, or null when the bird has no panel.
    DisplayLink* GetDisplayLink() const;

    // Status lines on the bird's panel; nothing while the control has no window.
    void ClearStatus();
    void AddStatus(const std::string& text, bool newLine);
    // The panel shows the status lines instead of a waveform (display mode 4).
    void ShowStatusView();
    // On: the panel shows the bird's display mode (DisplayWhenMonitoring for a MonitorOnly bird,
    // DisplayWhenRecording otherwise) with its Visualization, then gets SamplesPerPixel. Off:
    // the panel shows nothing (0, 0). Nothing without a panel.
    void ShowDisplays(bool on);

    // The engine's hold on the bird. A bird is running while it holds its group's input stream.
    void SetRunning(IoStream* inputStream) { inputStream_ = inputStream; }
    // Forgets the input stream, then detaches every listener from the settings.
    void StopRunning();
    bool IsRunning() const { return inputStream_ != nullptr; }
    IoStream* InputStream() const { return inputStream_; }
    // The bird's own output stream (owned by its input group), or null.
    void SetOutputStream(IoStream* outputStream) { outputStream_ = outputStream; }
    IoStream* OutputStream() const { return outputStream_; }

    // Plays the output's sound file without waiting. When there is no output stream, or it
    // cannot start the sound, posts BirdEvent::SoundCompleted at once; otherwise the stream's
    // completion posts it later.
    void TriggerSound();

    // What the bird's recorders did; they add to it on their audio threads.
    BirdStatistics& Statistics() const { return statistics_; }

    // Posts `code` to the control's notification window; dropped when there is none. Never
    // blocks; any thread.
    void PostBirdEvent(BirdEvent code) const;

    // While held for any reason (a folder of the bird short of space, the bird outside its
    // active hours), the bird's recorders start no new recording; one already open goes on to
    // its end. Each holder uses a bit of its own as `reason`, so that one letting go does not
    // free a bird another still holds. Set by the watchers on the host's thread, read by the
    // recorders on their audio threads; any thread.
    void HoldNewRecordings(uint32_t reason, bool held) {
        if (held)
            newRecordingsHeld_.fetch_or(reason, std::memory_order_relaxed);
        else
            newRecordingsHeld_.fetch_and(~reason, std::memory_order_relaxed);
    }
    bool NewRecordingsHeld() const {
        return newRecordingsHeld_.load(std::memory_order_relaxed) != 0;
    }

    // Who hears of the bird's finished recordings (not owned), or null. Set while the engine
    // is stopped; the recorders' threads read it.
    void SetRecordingObserver(RecordingObserver* observer) {
        recordingObserver_.store(observer, std::memory_order_release);
    }
    RecordingObserver* GetRecordingObserver() const {
        return recordingObserver_.load(std::memory_order_acquire);
    }

  private:
    BirdSettings settings_;
    std::atomic<BirdControlLink*> control_{nullptr};
    std::atomic<BirdPanelLink*> panel_{nullptr};
    IoStream* inputStream_ = nullptr;
    IoStream* outputStream_ = nullptr;
    mutable BirdStatistics statistics_;
    std::atomic<uint32_t> newRecordingsHeld_{0};
    std::atomic<RecordingObserver*> recordingObserver_{nullptr};
};

}  // namespace warblex
