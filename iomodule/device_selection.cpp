/*
 * Turns a stored choice of module, device and format into something usable: it records ids and a
 * format from live objects, then finds those objects again in a catalogue by id. Choosing runs
 * from module to device, since SetModule drops the device chosen before. Validate rewrites format,
 * while opening and describing are const and take format as it stands, so the narrowing of an
 * input to its one channel reaches a stream opened after Validate. The overloads without a
 * catalogue pass on the process's instance.
 */
#include "iomodule/device_selection.h"

#include <algorithm>
#include <cstring>

#include "iomodule/io_device.h"
#include "iomodule/io_format_ref.h"
#include "iomodule/io_module.h"
#include "iomodule/io_module_catalogue.h"
#include "iomodule/io_stream.h"

void DeviceSelection::SetModule(const IoModule* module) {
    if (module == nullptr) {
        moduleId.fill(0);
        moduleVersionMinor = 0;
        moduleVersionMajor = 0;
        return;
    }
    moduleId = module->Id();
    moduleVersionMinor = module->Table().versionMinor;
    moduleVersionMajor = module->Table().versionMajor;
    // The stored device belonged to the earlier choice, so it is dropped even when the same module
    // is set again; SetDevice has to follow SetModule.
    SetDevice(nullptr);
}

void DeviceSelection::SetDevice(const IoDevice* device) {
    // Emptied first so that a device without formats leaves formatIndex at -1, which Validate
    // refuses.
    format = EmptyFormatSelection();
    if (device == nullptr) {
        deviceId.fill(0);
        return;
    }
    deviceId = device->Id();
    IoFormatRef first;
    if (device->GetFormat(0, first))
        first.FillSelection(format);
}

void DeviceSelection::Clear() {
    SetFilePath("");
    pan = IoPanCentre;
    volume = 0;
    SetModule(nullptr);
    channel = 0;
    gain = 1.0f;
}

void DeviceSelection::SetFilePath(const std::string& path) {
    // Zeroing the whole array removes the tail of a longer old path and supplies the NUL: a
    // 600-byte path is cut to 511 bytes and the last byte stays zero.
    std::memset(filePath, 0, sizeof filePath);
    std::memcpy(filePath, path.data(), std::min(path.size(), sizeof filePath - 1));
}

bool DeviceSelection::Validate() {
    return Validate(IoModuleCatalogue::Instance());
}

bool DeviceSelection::Validate(const IoModuleCatalogue& catalogue) {
    IoModule* module = catalogue.FindModuleById(moduleId);
    if (module == nullptr)
        return false;
    const IoDevice* device =
        isOutput ? module->FindOutputDevice(deviceId) : module->FindInputDevice(deviceId);
    if (device == nullptr)
        return false;
    IoFormatRef stored;
    // Read unsigned, the -1 of an empty format becomes 65535, beyond the at most 20 formats of a
    // device, so it fails here instead of starting a search as in ResolveFormat.
    if (!device->GetFormat(static_cast<uint16_t>(format.formatIndex), stored))
        return false;
    // From here on format stays changed even if a later check fails; the stored sample rate and
    // channel map give way to the format's maximum rate and full channel list.
    stored.FillSelection(format);
    if (isOutput)
        return device->HasMatchingFormat(format);

    // The map entries after the first keep their values but go unread in FormatFits, which stops
    // at channelCount.
    format.channelCount = 1;
    format.channelMap[0] = static_cast<int16_t>(channel);
    IoFormatRef resolved;
    if (!device->ResolveFormat(format, resolved))
        return false;
    // ResolveFormat takes a valid stored index without matching, so the channel is still
    // unchecked: with two channels, 0 and 1 pass and 2 fails.
    return channel < resolved.format.channelCount;
}

// Direction, module version and the other format fields are not compared, so selections that
// differ in sample rate alone count as the same.
bool DeviceSelection::SameDevice(const DeviceSelection* other, bool compareChannel) const {
    return other != nullptr && other->moduleId == moduleId && other->deviceId == deviceId &&
           other->format.formatIndex == format.formatIndex &&
           (!compareChannel || other->channel == channel);
}

std::unique_ptr<IoStream> DeviceSelection::OpenInputStream(int32_t groupKey) const {
    return OpenInputStream(groupKey, IoModuleCatalogue::Instance());
}

std::unique_ptr<IoStream> DeviceSelection::OpenInputStream(
    int32_t groupKey, const IoModuleCatalogue& catalogue) const {
    IoModule* module = catalogue.FindModuleById(moduleId);
    return module != nullptr ? module->OpenInput(*this, groupKey) : nullptr;
}

std::unique_ptr<IoStream> DeviceSelection::OpenOutputStream(int32_t groupKey) const {
    return OpenOutputStream(groupKey, IoModuleCatalogue::Instance());
}

std::unique_ptr<IoStream> DeviceSelection::OpenOutputStream(
    int32_t groupKey, const IoModuleCatalogue& catalogue) const {
    IoModule* module = catalogue.FindModuleById(moduleId);
    return module != nullptr ? module->OpenOutput(*this, groupKey) : nullptr;
}

std::string DeviceSelection::Describe(int32_t flags) const {
    return Describe(flags, IoModuleCatalogue::Instance());
}

// With kDescribeForBird, an input on module M, device D, pcm format F and channel Left gives "M D
// pcm F - Left". Kind and channel appear only within the format part, the version only with the
// module name.
std::string DeviceSelection::Describe(int32_t flags, const IoModuleCatalogue& catalogue) const {
    std::string text;
    auto separate = [&text](const char* separator) {
        if (!text.empty())
            text += separator;
    };

    const IoModule* module = catalogue.FindModuleById(moduleId);
    if (flags & kDescribeModule) {
        text += module != nullptr ? module->NameText((flags & kDescribeModuleVersion) != 0)
                                  : "invalid module";
    }
    const IoDevice* device = nullptr;
    // Looked up whatever the flags, because the format part needs the device even when its name is
    // not wanted.
    if (module != nullptr) {
        device = isOutput ? module->FindOutputDevice(deviceId) : module->FindInputDevice(deviceId);
    }
    if (flags & kDescribeDevice) {
        separate(" ");
        text += device != nullptr ? device->Name() : "invalid device";
    }
    if (flags & kDescribeFormat) {
        separate(" ");
        if (device == nullptr) {
            text += "unknown format";
            return text;
        }
        IoFormatRef resolved;
        if (!device->ResolveFormat(format, resolved))
            return text;
        if (flags & kDescribeFormatKind) {
            text += resolved.KindText();
            text += " ";
        }
        text += resolved.Name();
        if ((flags & kDescribeChannel) && !isOutput) {
            std::string channelName;
            text += resolved.ChannelName(channel, channelName) ? " - " + channelName
                                                               : " - invalid channel";
        }
    }
    return text;
}
