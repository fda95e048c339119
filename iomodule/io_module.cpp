#include "iomodule/io_module.h"

#include <cstring>

#include "iomodule/device_selection.h"
#include "platform/library_file_check.h"
#include "platform/library_trial.h"

namespace {

// A trial load takes milliseconds; a copy of the process that takes this long is stuck.
constexpr uint32_t kTrialLoadTimeoutMs = 10000;

}  // namespace

IoModule::IoModule() {
    ResetTable();
}

IoModule::~IoModule() {
    Unload();
    ClearDevices();
}

void IoModule::ResetTable() {
    std::memset(&table_, 0, sizeof table_);
    table_.headerReserved = 0;
    table_.interfaceVersion = IoInterfaceVersion;
}

bool IoModule::Load(const std::string& path) {
    return LoadTried(path, TrialLoads({path}).front());
}

std::vector<platform::LibraryTrial> IoModule::TrialLoads(const std::vector<std::string>& paths) {
    // A truncated file is refused before any trial; only whole libraries are worth a probe.
    std::vector<std::string> whole;
    std::vector<size_t> wholeIndex;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (platform::IsCompleteSharedLibraryFile(paths[i])) {
            whole.push_back(paths[i]);
            wholeIndex.push_back(i);
        }
    }
    std::vector<platform::LibraryTrial> trials(paths.size(), platform::LibraryTrial::NotTried);
    const std::vector<platform::LibraryTrial> tried =
        platform::TryLoadLibraries(whole, IO_GET_THE_DRIVER_NAME, kTrialLoadTimeoutMs);
    for (size_t i = 0; i < tried.size(); ++i)
        trials[wholeIndex[i]] = tried[i];
    return trials;
}

bool IoModule::LoadTried(const std::string& path, platform::LibraryTrial trial) {
    Unload();
    // A reloaded library lists its devices afresh; the old descriptors may be stale.
    ClearDevices();
    path_ = path;
    loadProblem_.clear();
    // The library is never unmapped: a module thread that outlived its stream may still run
    // the library's code.
    // A truncated library would pass the loader and then crash the process when its missing
    // parts are touched; such a file is no module.
    if (!platform::IsCompleteSharedLibraryFile(path))
        return Refuse("not a whole shared library of this system");
    // A whole file can still be corrupt enough to crash the loader, or its constructors may
    // end or stall the process; it has been tried in a probe process first. When no probe
    // could be started the library is loaded as it is.
    if (trial != platform::LibraryTrial::Loads && trial != platform::LibraryTrial::NotTried)
        return Refuse(std::string("trial load: ") + platform::LibraryTrialText(trial));
    if (!library_.Load(path, /*neverUnmap=*/true))
        return Refuse("the loader refuses it");
    auto getTheDriver =
        reinterpret_cast<IoGetTheDriverFn>(library_.FindSymbol(IO_GET_THE_DRIVER_NAME));
    if (getTheDriver == nullptr || getTheDriver(&table_) != IoOk) {
        Unload();
        return Refuse(getTheDriver == nullptr ? "it has no " IO_GET_THE_DRIVER_NAME
                                              : IO_GET_THE_DRIVER_NAME " failed");
    }
    bool allSlotsSet = table_.Init != nullptr && table_.Term != nullptr &&
                       table_.Prepare != nullptr && table_.GetInputCount != nullptr &&
                       table_.GetOutputCount != nullptr && table_.GetInputDevice != nullptr &&
                       table_.GetOutputDevice != nullptr && table_.OpenStream != nullptr &&
                       table_.CloseStream != nullptr && table_.StartStream != nullptr &&
                       table_.StopStream != nullptr;
    if (!allSlotsSet || table_.Init(&table_) != IoOk) {
        Unload();  // initialized_ is still false: no Term
        return Refuse(!allSlotsSet ? "its function table is incomplete" : "its Init failed");
    }
    initialized_ = true;
    EnumerateDevices();
    return true;
}

bool IoModule::Refuse(const std::string& problem) {
    loadProblem_ = problem;
    return false;
}

void IoModule::Unload() {
    if (library_.IsLoaded()) {
        if (initialized_ && table_.Term != nullptr)
            table_.Term(&table_);
        library_.Free();
    }
    ResetTable();
    initialized_ = false;
}

IoResult IoModule::Prepare() {
    if (table_.Prepare == nullptr)
        return IoNotSupported;
    return table_.Prepare(&table_);
}

void IoModule::ClearDevices() {
    inputDevices_.clear();
    outputDevices_.clear();
}

int32_t IoModule::InputDeviceCount() const {
    return static_cast<int32_t>(inputDevices_.size());
}
int32_t IoModule::OutputDeviceCount() const {
    return static_cast<int32_t>(outputDevices_.size());
}

IoDevice* IoModule::At(const DeviceList& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<size_t>(index)].get();
}

IoDevice* IoModule::Find(const DeviceList& list, const DeviceId& deviceId) {
    for (const auto& device : list) {
        if (device->Id() == deviceId)
            return device.get();
    }
    return nullptr;
}

IoDevice* IoModule::InputDeviceAt(int32_t index) const {
    return At(inputDevices_, index);
}
IoDevice* IoModule::OutputDeviceAt(int32_t index) const {
    return At(outputDevices_, index);
}
IoDevice* IoModule::FindInputDevice(const DeviceId& id) const {
    return Find(inputDevices_, id);
}
IoDevice* IoModule::FindOutputDevice(const DeviceId& id) const {
    return Find(outputDevices_, id);
}

std::string IoModule::StatusText() {
    if (!initialized_)
        return {};
    auto getStatusText =
        reinterpret_cast<IoGetTheStatusTextFn>(library_.FindSymbol(IO_GET_THE_STATUS_TEXT_NAME));
    if (getStatusText == nullptr)
        return {};
    char text[IoStatusTextSize] = {};
    if (getStatusText(&table_, text, static_cast<int32_t>(sizeof text)) != IoOk)
        return {};
    return std::string(text, strnlen(text, sizeof text));
}

std::string IoModule::NameText(bool withVersion) const {
    std::string text(table_.moduleName, strnlen(table_.moduleName, sizeof table_.moduleName));
    if (withVersion) {
        text += " Ver " + std::to_string(table_.versionMajor) + "." +
                std::to_string(table_.versionMinor);
    }
    return text;
}

void IoModule::EnumerateDevices() {
    if (!inputDevices_.empty() || !outputDevices_.empty())
        return;
    ClearDevices();
    if (Prepare() != IoOk)
        return;
    EnumerateList(table_.GetInputCount, table_.GetInputDevice, inputDevices_);
    EnumerateList(table_.GetOutputCount, table_.GetOutputDevice, outputDevices_);
}

void IoModule::EnumerateList(IoGetCountFn getCount, IoGetDeviceFn getDevice, DeviceList& list) {
    if (getCount == nullptr || getDevice == nullptr)
        return;
    int32_t count = 0;
    if (getCount(&table_, &count) != IoOk)
        count = 0;
    // One buffer for all indexes: a descriptor is 86 KB, too large for the stack of a host
    // thread that may be small.
    auto buffer = std::make_unique<IoDeviceInfo>();
    for (int32_t index = 0; index < count; ++index) {
        std::memset(buffer.get(), 0, sizeof *buffer);
        if (getDevice(&table_, index, buffer.get()) != IoOk)
            continue;
        list.push_back(std::make_unique<IoDevice>(this, *buffer));
    }
}

std::unique_ptr<IoStream> IoModule::OpenInput(const DeviceSelection& selection, int32_t groupKey) {
    return Open(selection, IoDirectionInput, groupKey);
}

std::unique_ptr<IoStream> IoModule::OpenOutput(const DeviceSelection& selection, int32_t groupKey) {
    return Open(selection, IoDirectionOutput, groupKey);
}

std::unique_ptr<IoStream> IoModule::Open(const DeviceSelection& selection, int32_t direction,
                                         int32_t groupKey) {
    const bool input = direction == IoDirectionInput;
    IoDevice* device =
        input ? FindInputDevice(selection.deviceId) : FindOutputDevice(selection.deviceId);
    if (device == nullptr || !device->HasMatchingFormat(selection.format))
        return nullptr;
    auto stream = std::make_unique<IoStream>(this, device->Info(), direction, selection.format);
    if (stream->Open(groupKey) != IoOk)
        return nullptr;
    if (input) {
        stream->SetGain(-1, selection.gain);
    } else {
        stream->SetVolume(-1, selection.volume);
        stream->SetPan(-1, selection.pan);
        stream->SetSoundFile(std::string(selection.filePath,
                                         strnlen(selection.filePath, sizeof selection.filePath)));
    }
    return stream;
}
