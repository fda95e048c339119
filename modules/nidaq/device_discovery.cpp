#include "modules/nidaq/device_discovery.h"
#include "modules/nidaq/daqmx_runtime.h"

#include <algorithm>
#include <optional>
#include <string>

#include "daqmx/daqmx.h"
#include "modules/nidaq/daq_list.h"
#include "modules/nidaq/loaded_task.h"

namespace nidaq {
namespace {

constexpr uInt32 kListBufferSize = 4096;

std::string Lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return Lowered(a) == Lowered(b);
}

// The direction a task's name gives it; none for a task that is not meant for this module.
std::optional<int> DirectionOfTask(std::string_view taskName) {
    std::string lower = Lowered(taskName);
    if (lower.find("wbinput") != std::string::npos)
        return IoDirectionInput;
    if (lower.find("wboutput") != std::string::npos)
        return IoDirectionOutput;
    return std::nullopt;
}

// A text list from one of the NI-DAQmx list calls; none on error.
template <typename Call>
std::optional<std::vector<std::string>> ReadList(Call call) {
    std::string buffer(kListBufferSize, '\0');
    if (call(buffer.data(), kListBufferSize) < 0)
        return std::nullopt;
    buffer.resize(buffer.find('\0') == std::string::npos ? buffer.size() : buffer.find('\0'));
    return SplitDaqList(buffer);
}

void FindDaqDevices(DeviceLists& lists) {
    auto names =
        ReadList([](char* data, uInt32 size) { return Daqmx().GetSysDevNames(data, size); });
    if (!names)
        return;
    for (const std::string& name : *names) {
        bool32 simulated = 0;
        if (Daqmx().GetDevIsSimulated(name.c_str(), &simulated) < 0)
            simulated = 0;
        lists.daqDevices.push_back(std::make_unique<DaqDevice>(DaqDevice{name, simulated != 0}));
    }
}

const DaqDevice* FindDaqDevice(const DeviceLists& lists, std::string_view name) {
    for (const auto& device : lists.daqDevices) {
        if (SameNameIgnoringCase(device->name, name))
            return device.get();
    }
    return nullptr;
}

// Offers one saved task when it names a known device; nothing when any step fails.
void OfferTask(DeviceLists& lists, const std::string& taskName) {
    std::optional<int> direction = DirectionOfTask(taskName);
    if (!direction)
        return;
    LoadedTask task;  // released on every way out
    if (!task.Load(taskName))
        return;
    TaskHandle handle = task.Handle();
    auto channelNames = ReadList(
        [handle](char* data, uInt32 size) { return Daqmx().GetTaskChannels(handle, data, size); });
    task.Clear();
    if (!channelNames || channelNames->empty())
        return;

    // A channel is named "<device>_<display name>"; the last device named counts.
    // A channel without "_" is not offered, but keeps its place in the task's reads.
    std::vector<NidaqDevice::Channel> channels;
    std::string deviceName;
    for (size_t k = 0; k < channelNames->size(); ++k) {
        const std::string& channel = (*channelNames)[k];
        size_t underscore = channel.find('_');
        if (underscore == std::string::npos)
            continue;
        deviceName = channel.substr(0, underscore);
        channels.push_back({channel.substr(underscore + 1), k});
    }
    const DaqDevice* daqDevice = FindDaqDevice(lists, deviceName);
    if (daqDevice == nullptr)
        return;

    auto device = std::make_unique<NidaqDevice>(taskName, *direction, *daqDevice,
                                                std::move(channels), channelNames->size());
    auto& list = *direction == IoDirectionInput ? lists.inputDevices : lists.outputDevices;
    list.push_back(std::move(device));
}

}  // namespace

DeviceLists DiscoverDevices() {
    DeviceLists lists;
    FindDaqDevices(lists);
    auto tasks = ReadList([](char* data, uInt32 size) { return Daqmx().GetSysTasks(data, size); });
    if (!tasks)
        return lists;
    for (const std::string& taskName : *tasks)
        OfferTask(lists, taskName);
    return lists;
}

}  // namespace nidaq
