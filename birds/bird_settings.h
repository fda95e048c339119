#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "birds/settings_store.h"
#include "iomodule/device_selection.h"
#include "platform/critical_section.h"

namespace warblex {

// The IDs of a bird's long values. An ID not listed here is answered -1 by the store.
struct LongValueId {
    enum : int32_t {
        Mode = 0,                   // BirdMode bits
        PeakThreshold = 2,          // sample level that triggers a recording
        PeakRecordDuration = 3,     // ms without a peak after which a recording ends
        DisplayWhenMonitoring = 4,  // DisplayMode of a MonitorOnly bird
        DisplayWhenRecording = 5,   // DisplayMode of every other bird
        RecordingCutOff = 6,        // ms after which a recording is cut
        PeakComparator = 7,         // peaks a recording needs to be kept
        DirectRecord = 8,           // stores nothing; 1 starts, any other value stops (listeners)
        HighPassFilter = 9,         // 0/1
        Mute = 10,                  // stores nothing; the running recorder answers it
        PeakCounterTrigger = 11,
        OutputPan = 12,     // output.pan, live on an open output stream
        OutputVolume = 13,  // output.volume, live on an open output stream
        ClipThreshold = 14,
        SamplesPerPixel = 15,
        Visualization = 16,  // VisualizationKind
        PreBufferSamples = 17,
        InputModuleVersionMajor = 18,  // read-only
        InputModuleVersionMinor = 19,  // read-only
        InputFormatIndex = 20,         // 16 bits, 65535 = none
        InputChannel = 21,             // 16 bits
        InputPan = 22,
        InputVolume = 23,
        OutputModuleVersionMajor = 24,  // read-only
        OutputModuleVersionMinor = 25,  // read-only
        OutputFormatIndex = 26,         // 16 bits, 65535 = none
        OutputChannel = 27,             // 16 bits
        OutputPanStored = 28,           // output.pan without the live effect of 12
        OutputVolumeStored = 29,        // output.volume without the live effect of 13
    };
};

// The IDs of a bird's string values. An ID not listed here is answered "".
struct StringValueId {
    enum : int32_t {
        Identity = 0,
        TempPath = 1,        // folder of the files being written
        OutputFilePath = 2,  // sound file of the output, at most 511 characters
        CompletedPath = 3,   // folder of the finished files
        Name = 5,
        InputDescription = 6,   // computed, read-only
        OutputDescription = 7,  // computed, read-only
        MasterIdentity = 8,     // identity of the bird a slave follows
        InputModuleId = 9,      // base64 of input.moduleId (36 bytes)
        InputDeviceId = 10,     // base64 of input.deviceId (16 bytes)
        OutputModuleId = 11,    // base64 of output.moduleId
        OutputDeviceId = 12,    // base64 of output.deviceId
    };
};

// The IDs of a bird's float values. An ID not listed here is answered 0.0.
struct FloatValueId {
    enum : int32_t {
        PeakGain = 0,
        InputGain = 1,  // input.gain, live on the running input stream
    };
};

// Bits of the Mode value.
struct BirdMode {
    enum : int32_t {
        Active = 1,           // takes part in an engine start
        MonitorOnly = 2,      // needs no temporary path and writes no files
        DirectRecording = 4,  // the direct recorder
        Slave = 8,            // the slave recorder
    };
};

// What a bird's panel shows (DisplayWhenMonitoring, DisplayWhenRecording).
struct DisplayMode {
    enum : int32_t {
        None = 0,
        WithStatisticsAndVariables = 1,
        WithStatistics = 2,
        VisualizationOnly = 3,
        StatusText = 4,  // the status lines; used by the engine, never offered on the pages
    };
};

// The kind of visualization (Visualization).
struct VisualizationKind {
    enum : int32_t {
        None = 0,
        ScrollingWaveform = 1,
        WaveformPlot = 2,
    };
};

// OutputFilePath keeps at most this many characters.
inline constexpr size_t kMaxOutputFilePathLength = DeviceSelection::kFilePathSize - 1;

// A new bird identity: a fresh GUID as 36 characters, upper-case hex digits and hyphens,
// without braces.
std::string NewBirdIdentity();

// The complete configuration of one bird, addressed by (type, ID) as listed above.
//
// Host's thread: GetXxxValue / SetXxxValue (they run the listener chain), the two device
// selections, AttachListener / DetachAllListeners.
//
// Audio threads (recorders, clip detectors): read stored values only through the accessors in
// "Safe from any thread" below, never through GetXxxValue, whose listener chain may be changing
// on the host's thread. The 32-bit values are std::atomic (relaxed): a reader sees the old or the
// new value. The texts (name, identity, master identity and the two folders) are guarded by a
// small lock held only while a text is copied in or out, so the copy a reader gets is always one
// whole value.
class BirdSettings : public SettingsStore {
  public:
    BirdSettings();

    // Store operations: the value as stored, then the listener chain.
    int32_t GetLongValue(int32_t id) override;
    std::string GetStringValue(int32_t id) override;
    float GetFloatValue(int32_t id) override;  // IDs 0 and 1 skip the chain
    void SetLongValue(int32_t id, int32_t value) override;
    void SetStringValue(int32_t id, const std::string& text) override;
    void SetFloatValue(int32_t id, float value) override;

    // --- Safe from any thread --------------------------------------------------------------
    int32_t Mode() const { return Load(mode_); }
    bool HasMode(int32_t bits) const { return (Mode() & bits) == bits; }
    int32_t PeakThreshold() const { return Load(peakThreshold_); }
    int32_t PeakRecordDuration() const { return Load(peakRecordDuration_); }
    float PeakGain() const { return peakGain_.load(std::memory_order_relaxed); }
    int32_t PeakComparator() const { return Load(peakComparator_); }
    int32_t DisplayWhenRecording() const { return Load(displayWhenRecording_); }
    int32_t DisplayWhenMonitoring() const { return Load(displayWhenMonitoring_); }
    int32_t Visualization() const { return Load(visualization_); }
    int32_t RecordingCutOff() const { return Load(recordingCutOff_); }
    int32_t HighPassFilter() const { return Load(highPassFilter_); }
    int32_t PeakCounterTrigger() const { return Load(peakCounterTrigger_); }
    int32_t ClipThreshold() const { return Load(clipThreshold_); }
    int32_t PreBufferSamples() const { return Load(preBufferSamples_); }
    int32_t SamplesPerPixel() const { return Load(samplesPerPixel_); }
    // Copies taken under the text lock.
    std::string Name() const;
    std::string Identity() const;
    std::string MasterIdentity() const;
    std::string TempPath() const;
    std::string CompletedPath() const;

    // --- Host's thread ---------------------------------------------------------------------
    // Writes without any listener seeing it, as the identification page does with the mode
    // bits and the high-pass check box.
    void WriteModeDirectly(int32_t mode) { Store(mode_, mode); }
    void WriteHighPassFilterDirectly(int32_t on) { Store(highPassFilter_, on); }

    // The two device selections (the catalogue and the pages work on them directly).
    DeviceSelection& Input() { return input_; }
    const DeviceSelection& Input() const { return input_; }
    DeviceSelection& Output() { return output_; }
    const DeviceSelection& Output() const { return output_; }

  private:
    static int32_t Load(const std::atomic<int32_t>& v) { return v.load(std::memory_order_relaxed); }
    static void Store(std::atomic<int32_t>& v, int32_t x) { v.store(x, std::memory_order_relaxed); }

    // The stored value of a long ID, or -1 for an ID that stores nothing.
    int32_t StoredLong(int32_t id) const;
    std::string StoredString(int32_t id) const;
    void StoreLong(int32_t id, int32_t value);
    void StoreString(int32_t id, const std::string& text);
    std::string CopyText(const std::string& text) const;
    void ReplaceText(std::string& text, const std::string& value);

    mutable platform::CriticalSection textLock_;  // guards the five texts below
    std::string name_;
    std::string identity_;
    std::string masterIdentity_;
    std::atomic<int32_t> mode_{0};
    std::atomic<int32_t> peakThreshold_{30000};
    std::atomic<int32_t> peakRecordDuration_{1000};
    std::atomic<float> peakGain_{1.0f};
    std::atomic<int32_t> peakComparator_{500};
    std::atomic<int32_t> displayWhenRecording_{1};
    std::atomic<int32_t> displayWhenMonitoring_{1};
    std::atomic<int32_t> visualization_{1};
    std::atomic<int32_t> recordingCutOff_{5000};
    std::atomic<int32_t> highPassFilter_{1};
    std::atomic<int32_t> peakCounterTrigger_{0};
    std::atomic<int32_t> clipThreshold_{0};
    std::atomic<int32_t> preBufferSamples_{0};
    std::atomic<int32_t> samplesPerPixel_{500};
    DeviceSelection input_;
    DeviceSelection output_;
    std::string tempPath_;
    std::string completedPath_;
};

}  // namespace warblex
