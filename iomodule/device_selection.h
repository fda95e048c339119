#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "iomodule/format_matching.h"
#include "iomodule/io_ids.h"
#include "iomodule/io_module_interface.h"

class IoDevice;
class IoModule;
class IoModuleCatalogue;
class IoStream;

// A bird's stored choice of IO module, device, format and channel, with the stream parameters
// applied when the stream is opened. Each bird holds two: one input, one output. The record is
// plain data; the operations resolve it against a catalogue (the process's catalogue unless one
// is given) and are for the control thread only.
struct DeviceSelection {
    // Bits of the Describe flags.
    static constexpr int32_t kDescribeModule = 0x01;
    static constexpr int32_t kDescribeModuleVersion = 0x02;
    static constexpr int32_t kDescribeDevice = 0x04;
    static constexpr int32_t kDescribeFormatKind = 0x08;
    static constexpr int32_t kDescribeFormat = 0x10;
    static constexpr int32_t kDescribeChannel = 0x20;
    // Module, device, kind, format and channel, without the module version.
    static constexpr int32_t kDescribeForBird = 61;

    static constexpr int kFilePathSize = 512;

    ModuleId moduleId{};              // the chosen module's moduleId; all zero when none
    uint16_t moduleVersionMinor = 0;  // copied from the module when it is chosen
    uint16_t moduleVersionMajor = 0;
    DeviceId deviceId{};  // the chosen device; all zero when none
    IoFormatSelection format = EmptyFormatSelection();
    int32_t isOutput = 0;               // 0 input, 1 output; fixed by the owner at construction
    uint16_t channel = 0;               // device channel the bird listens to (inputs)
    float gain = 1.0f;                  // input gain factor
    char filePath[kFilePathSize] = {};  // sound file of a file-playing output, NUL-terminated
    int32_t pan = 2;                    // output panning: 0 left, 1 right, 2 centre
    int32_t volume = 0;                 // output volume, 1/100 dB, -10000 silence to 0 full

    // With a module: its moduleId and version, then SetDevice(none). With none: moduleId zero
    // and both versions 0, leaving deviceId and format as they are.
    void SetModule(const IoModule* module);
    // With a device: its DeviceId, and format filled from format 0 (all channels) when it has
    // formats, else empty. With none: deviceId zero and format empty.
    void SetDevice(const IoDevice* device);
    // filePath "", pan 2, volume 0, SetModule(none), channel 0, gain 1.0.
    void Clear();
    // Sets filePath, keeping at most 511 characters.
    void SetFilePath(const std::string& path);

    // True when the selection can be opened now. Rewrites `format` from the device's format at
    // the stored index; an input selection is narrowed to `channel`, so that a selection that
    // passed names exactly the bird's channel.
    bool Validate();
    bool Validate(const IoModuleCatalogue& catalogue);

    // True when `other` exists and has the same moduleId, deviceId and format.formatIndex, and,
    // with `compareChannel`, the same channel.
    bool SameDevice(const DeviceSelection* other, bool compareChannel) const;

    // The stream of the selected module's device; none when the module is not loaded or the
    // module cannot open it.
    std::unique_ptr<IoStream> OpenInputStream(int32_t groupKey) const;
    std::unique_ptr<IoStream> OpenInputStream(int32_t groupKey,
                                              const IoModuleCatalogue& catalogue) const;
    std::unique_ptr<IoStream> OpenOutputStream(int32_t groupKey) const;
    std::unique_ptr<IoStream> OpenOutputStream(int32_t groupKey,
                                               const IoModuleCatalogue& catalogue) const;

    // A one-line description of the selection, made of the parts that `flags` names.
    std::string Describe(int32_t flags) const;
    std::string Describe(int32_t flags, const IoModuleCatalogue& catalogue) const;
};
