/*
 * Keeps one bird's configuration and answers reads and writes of it by value type and numeric ID.
 * A read fetches the stored value through a switch and hands it to the listener chain of the base
 * class, whose result is returned; a write stores first and runs the chain afterwards. Plain
 * numbers live in relaxed atomics and the five texts go through CopyText and ReplaceText under one
 * lock, so audio threads can read both. The fields of the two device selections have neither
 * protection and belong to the host's thread.
 */
#include "birds/bird_settings.h"

#include <algorithm>
#include <cstring>

#include "birds/base64.h"
#include "platform/guid.h"

namespace warblex {
namespace {

// 16-bit fields are read zero-extended and written truncated to their 16 bits.
int32_t Widen16(uint16_t value) {
    return static_cast<int32_t>(value);
}
int32_t Widen16(int16_t value) {
    // The step through uint16_t prevents sign extension. A stored format index of -1 comes out as
    // 65535, the documented "none", and not as -1, which StoredLong returns for IDs that store
    // nothing.
    return static_cast<int32_t>(static_cast<uint16_t>(value));
}
uint16_t Narrow16(int32_t value) {
    // The conversion wraps modulo 65536 and checks no range: 65535 stays 65535, 65536 becomes 0
    // and -1 becomes 65535.
    return static_cast<uint16_t>(value);
}

// N counts elements but is passed on as a number of bytes, so the element type must be one byte
// wide.
template <size_t N, typename Byte>
std::string EncodeField(const std::array<Byte, N>& field) {
    return Base64Encode(reinterpret_cast<const uint8_t*>(field.data()), N);
}

// Counterpart of EncodeField. The length comes from the array's type, so the size given to the
// decoder always matches the destination.
template <size_t N, typename Byte>
void DecodeField(const std::string& text, std::array<Byte, N>& field) {
    Base64DecodeInto(text, reinterpret_cast<uint8_t*>(field.data()), N);
}

std::string FilePathText(const DeviceSelection& selection) {
    const char* path = selection.filePath;
    // strnlen stops at the end of the array, so a path that fills it without a terminating zero is
    // still read within bounds.
    return std::string(path, strnlen(path, sizeof(selection.filePath)));
}

void StoreFilePath(DeviceSelection& selection, const std::string& text) {
    // Clearing the whole array first removes the tail of a longer earlier path and supplies the
    // terminating zero, which the copy below does not write.
    std::memset(selection.filePath, 0, sizeof(selection.filePath));
    // The limit is one less than the array size, so the last byte stays zero. A text of 600
    // characters is cut to its first 511.
    std::memcpy(selection.filePath, text.data(), std::min(text.size(), kMaxOutputFilePathLength));
}

}  // namespace

std::string NewBirdIdentity() {
    std::string text = platform::GuidText(platform::NewGuid());
    std::erase(text, '{');
    std::erase(text, '}');
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    // Without this exit an all-blank text would pass npos to substr as the start position, which
    // throws.
    if (first == std::string::npos)
        return std::string();
    // Both positions are inclusive, hence the + 1: first 0 and last 35 give 36 characters.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Every new object starts with its own fresh identity; a saved one replaces it through
// SetStringValue. The direction flags are written after Clear, so that clearing cannot undo them.
BirdSettings::BirdSettings() : identity_(NewBirdIdentity()) {
    input_.Clear();
    input_.isOutput = 0;
    output_.Clear();
    output_.isOutput = 1;
}

// The chain also runs for IDs that store nothing. It then starts from -1, which is how a listener
// can answer an ID such as Mute.
int32_t BirdSettings::GetLongValue(int32_t id) {
    return RunGetLong(id, StoredLong(id));
}

std::string BirdSettings::GetStringValue(int32_t id) {
    return RunGetString(id, StoredString(id));
}

// The two stored floats are returned as they are, so a listener cannot change what is read here.
// Other IDs enter the chain with 0.0.
float BirdSettings::GetFloatValue(int32_t id) {
    switch (id) {
        case FloatValueId::PeakGain:
            return PeakGain();
        case FloatValueId::InputGain:
            return input_.gain;
        default:
            return RunGetFloat(id, 0.0f);
    }
}

void BirdSettings::SetLongValue(int32_t id, int32_t value) {
    // Storing comes first, so a listener that reads the bird back during the chain finds the new
    // value. IDs without storage pass through StoreLong unchanged and still reach the listeners,
    // which is what makes DirectRecord work as a command.
    StoreLong(id, value);
    RunSetLong(id, value);
}

void BirdSettings::SetStringValue(int32_t id, const std::string& text) {
    StoreString(id, text);
    RunSetString(id, text);
}

void BirdSettings::SetFloatValue(int32_t id, float value) {
    switch (id) {
        case FloatValueId::PeakGain:
            peakGain_.store(value, std::memory_order_relaxed);
            break;
        case FloatValueId::InputGain:
            input_.gain = value;
            break;
        default:
            break;
    }
    // Unlike the getter, the setter runs the chain for PeakGain and InputGain too, so listeners
    // learn of a gain change.
    RunSetFloat(id, value);
}

// This getter and the four below return copies, because a reference would still be in use after
// the lock is released and could see the text being swapped.
std::string BirdSettings::Name() const {
    return CopyText(name_);
}
std::string BirdSettings::Identity() const {
    return CopyText(identity_);
}
std::string BirdSettings::MasterIdentity() const {
    return CopyText(masterIdentity_);
}
std::string BirdSettings::TempPath() const {
    return CopyText(tempPath_);
}
std::string BirdSettings::CompletedPath() const {
    return CopyText(completedPath_);
}

int32_t BirdSettings::StoredLong(int32_t id) const {
    switch (id) {
        case LongValueId::Mode:
            return Mode();
        case LongValueId::PeakThreshold:
            return PeakThreshold();
        case LongValueId::PeakRecordDuration:
            return PeakRecordDuration();
        case LongValueId::DisplayWhenMonitoring:
            return DisplayWhenMonitoring();
        case LongValueId::DisplayWhenRecording:
            return DisplayWhenRecording();
        case LongValueId::RecordingCutOff:
            return RecordingCutOff();
        case LongValueId::PeakComparator:
            return PeakComparator();
        case LongValueId::HighPassFilter:
            return HighPassFilter();
        case LongValueId::PeakCounterTrigger:
            return PeakCounterTrigger();
        // Both pan IDs read the same field, as do the two volume IDs below. They differ only in
        // the ID the listener chain receives.
        case LongValueId::OutputPan:
        case LongValueId::OutputPanStored:
            return output_.pan;
        case LongValueId::OutputVolume:
        case LongValueId::OutputVolumeStored:
            return output_.volume;
        case LongValueId::ClipThreshold:
            return ClipThreshold();
        case LongValueId::SamplesPerPixel:
            return SamplesPerPixel();
        case LongValueId::Visualization:
            return Visualization();
        case LongValueId::PreBufferSamples:
            return PreBufferSamples();
        case LongValueId::InputModuleVersionMajor:
            return Widen16(input_.moduleVersionMajor);
        case LongValueId::InputModuleVersionMinor:
            return Widen16(input_.moduleVersionMinor);
        case LongValueId::InputFormatIndex:
            return Widen16(input_.format.formatIndex);
        case LongValueId::InputChannel:
            return Widen16(input_.channel);
        case LongValueId::InputPan:
            return input_.pan;
        case LongValueId::InputVolume:
            return input_.volume;
        case LongValueId::OutputModuleVersionMajor:
            return Widen16(output_.moduleVersionMajor);
        case LongValueId::OutputModuleVersionMinor:
            return Widen16(output_.moduleVersionMinor);
        case LongValueId::OutputFormatIndex:
            return Widen16(output_.format.formatIndex);
        case LongValueId::OutputChannel:
            return Widen16(output_.channel);
        default:  // 1, DirectRecord, Mute and every unlisted ID store nothing
            return -1;
    }
}

// Values are stored as given, without a range check; only the 16-bit device fields lose their
// upper bits. SetLongValue runs the listeners even when nothing is stored here.
void BirdSettings::StoreLong(int32_t id, int32_t value) {
    switch (id) {
        case LongValueId::Mode:
            Store(mode_, value);
            break;
        case LongValueId::PeakThreshold:
            Store(peakThreshold_, value);
            break;
        case LongValueId::PeakRecordDuration:
            Store(peakRecordDuration_, value);
            break;
        case LongValueId::DisplayWhenMonitoring:
            Store(displayWhenMonitoring_, value);
            break;
        case LongValueId::DisplayWhenRecording:
            Store(displayWhenRecording_, value);
            break;
        case LongValueId::RecordingCutOff:
            Store(recordingCutOff_, value);
            break;
        case LongValueId::PeakComparator:
            Store(peakComparator_, value);
            break;
        case LongValueId::HighPassFilter:
            Store(highPassFilter_, value);
            break;
        case LongValueId::PeakCounterTrigger:
            Store(peakCounterTrigger_, value);
            break;
        case LongValueId::OutputPan:
        case LongValueId::OutputPanStored:
            output_.pan = value;
            break;
        case LongValueId::OutputVolume:
        case LongValueId::OutputVolumeStored:
            output_.volume = value;
            break;
        case LongValueId::ClipThreshold:
            Store(clipThreshold_, value);
            break;
        case LongValueId::SamplesPerPixel:
            Store(samplesPerPixel_, value);
            break;
        case LongValueId::Visualization:
            Store(visualization_, value);
            break;
        case LongValueId::PreBufferSamples:
            Store(preBufferSamples_, value);
            break;
        case LongValueId::InputFormatIndex:
            // The value is cut to 16 bits and then taken as signed: 65535 is kept as -1, and
            // Widen16 turns it back into 65535 on reading.
            input_.format.formatIndex = static_cast<int16_t>(Narrow16(value));
            break;
        case LongValueId::InputChannel:
            input_.channel = Narrow16(value);
            break;
        case LongValueId::InputPan:
            input_.pan = value;
            break;
        case LongValueId::InputVolume:
            input_.volume = value;
            break;
        case LongValueId::OutputFormatIndex:
            output_.format.formatIndex = static_cast<int16_t>(Narrow16(value));
            break;
        case LongValueId::OutputChannel:
            output_.channel = Narrow16(value);
            break;
        default:  // the module versions are read-only; the rest store nothing
            break;
    }
}

std::string BirdSettings::StoredString(int32_t id) const {
    switch (id) {
        case StringValueId::Identity:
            return Identity();
        case StringValueId::TempPath:
            return TempPath();
        case StringValueId::OutputFilePath:
            return FilePathText(output_);
        case StringValueId::CompletedPath:
            return CompletedPath();
        case StringValueId::Name:
            return Name();
        // Both descriptions are worked out from the device selection on each call, so they follow
        // changes to it without being stored.
        case StringValueId::InputDescription:
            return input_.Describe(DeviceSelection::kDescribeForBird);
        case StringValueId::OutputDescription:
            return output_.Describe(DeviceSelection::kDescribeForBird);
        case StringValueId::MasterIdentity:
            return MasterIdentity();
        // The module and device IDs are raw bytes, so they travel as base64 to pass through a text
        // value; StoreString decodes them again.
        case StringValueId::InputModuleId:
            return EncodeField(input_.moduleId);
        case StringValueId::InputDeviceId:
            return EncodeField(input_.deviceId);
        case StringValueId::OutputModuleId:
            return EncodeField(output_.moduleId);
        case StringValueId::OutputDeviceId:
            return EncodeField(output_.deviceId);
        default:
            return std::string();
    }
}

// Texts that audio threads may read go through ReplaceText. The file path and the decoded IDs are
// written straight into the device selections without the lock, so this must run on the host's
// thread.
void BirdSettings::StoreString(int32_t id, const std::string& text) {
    switch (id) {
        case StringValueId::Identity:
            ReplaceText(identity_, text);
            break;
        case StringValueId::TempPath:
            ReplaceText(tempPath_, text);
            break;
        case StringValueId::OutputFilePath:
            StoreFilePath(output_, text);
            break;
        case StringValueId::CompletedPath:
            ReplaceText(completedPath_, text);
            break;
        case StringValueId::Name:
            ReplaceText(name_, text);
            break;
        case StringValueId::MasterIdentity:
            ReplaceText(masterIdentity_, text);
            break;
        case StringValueId::InputModuleId:
            DecodeField(text, input_.moduleId);
            break;
        case StringValueId::InputDeviceId:
            DecodeField(text, input_.deviceId);
            break;
        case StringValueId::OutputModuleId:
            DecodeField(text, output_.moduleId);
            break;
        case StringValueId::OutputDeviceId:
            DecodeField(text, output_.deviceId);
            break;
        default:  // 4, the two descriptions and every unlisted ID are ignored
            break;
    }
}

std::string BirdSettings::CopyText(const std::string& text) const {
    // The returned copy is made before the lock object is destroyed, so it holds one whole value.
    // The argument must be one of the five guarded members, since the lock protects nothing else.
    platform::CriticalSectionLock lock(textLock_);
    return text;
}

void BirdSettings::ReplaceText(std::string& text, const std::string& value) {
    // The new text is built outside the lock, so that a reader on an audio thread waits only
    // for the swap, never for an allocation.
    std::string copy = value;
    // Declared after the copy, the lock is released before the copy is destroyed. After the swap
    // the copy holds the old text, whose memory is therefore also freed outside the lock.
    platform::CriticalSectionLock lock(textLock_);
    text.swap(copy);
}

}  // namespace warblex
