/*
 * Loads an IO module, starts it, copies its device lists and opens streams on it for the tests.
 * The constructor fills a local table and copies it to table_ only once the module has started, so
 * a non-null Init pointer there marks the host as loaded. Enumeration then fills the two device
 * lists, which the Find calls search and from which a test picks the device for NewRecord. Open
 * passes such a record to the module, and the destructor calls Term only for a loaded host.
 */
#include "module_host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace nidaqtest {

ModuleHost::ModuleHost(const std::string& path) {
    // Never unmapped, as the host loads modules: an abandoned capture thread may still run
    // in it.
    if (!library_.Load(path, /*neverUnmap=*/true)) {
        ADD_FAILURE() << "cannot load " << path;
        return;
    }
    auto getTheDriver =
        reinterpret_cast<IoGetTheDriverFn>(library_.FindSymbol(IO_GET_THE_DRIVER_NAME));
    if (getTheDriver == nullptr) {
        ADD_FAILURE() << "no GetTheDriver";
        return;
    }
    IoModuleTable table{};
    table.interfaceVersion = IoInterfaceVersion;
    // The order matters: Init is read from the table only after GetTheDriver has filled it and
    // returned IoOk.
    if (getTheDriver(&table) != IoOk || table.Init(&table) != IoOk) {
        ADD_FAILURE() << "module refused to start";
        return;
    }
    table_ = table;
    Enumerate();
}

std::string ModuleHost::StatusText() {
    auto getStatusText =
        reinterpret_cast<IoGetTheStatusTextFn>(library_.FindSymbol(IO_GET_THE_STATUS_TEXT_NAME));
    if (getStatusText == nullptr || !Loaded())
        return {};
    char text[IoStatusTextSize] = {};
    if (getStatusText(&table_, text, static_cast<int32_t>(sizeof text)) != IoOk)
        return {};
    return text;
}

ModuleHost::~ModuleHost() {
    if (Loaded())
        table_.Term(&table_);
}

// An ASSERT here leaves only this method, so after a failure Loaded() is still true and the lists
// may be partly filled.
void ModuleHost::Enumerate() {
    ASSERT_EQ(table_.Prepare(&table_), IoOk);
    int32_t count = -1;
    ASSERT_EQ(table_.GetInputCount(&table_, &count), IoOk);
    for (int32_t i = 0; i < count; ++i) {
        // Each entry has its own allocation, so pointers handed out by FindInput and FindOutput
        // stay valid as long as the host lives.
        auto info = std::make_unique<IoDeviceInfo>();
        ASSERT_EQ(table_.GetInputDevice(&table_, i, info.get()), IoOk);
        inputs_.push_back(std::move(info));
    }
    ASSERT_EQ(table_.GetOutputCount(&table_, &count), IoOk);
    for (int32_t i = 0; i < count; ++i) {
        auto info = std::make_unique<IoDeviceInfo>();
        ASSERT_EQ(table_.GetOutputDevice(&table_, i, info.get()), IoOk);
        outputs_.push_back(std::move(info));
    }
}

namespace {

const IoDeviceInfo* FindNamed(const std::vector<std::unique_ptr<IoDeviceInfo>>& devices,
                              const std::string& name) {
    for (const auto& device : devices) {
        if (name == device->name)
            return device.get();
    }
    return nullptr;
}

}  // namespace

const IoDeviceInfo* ModuleHost::FindInput(const std::string& name) const {
    return FindNamed(inputs_, name);
}

const IoDeviceInfo* ModuleHost::FindOutput(const std::string& name) const {
    return FindNamed(outputs_, name);
}

std::unique_ptr<IoStreamRecord> ModuleHost::NewRecord(int direction, const IoDeviceInfo& device,
                                                      int channel) {
    auto record = std::make_unique<IoStreamRecord>();
    std::memset(record.get(), 0, sizeof *record);
    record->direction = direction;
    std::memcpy(record->deviceId, device.deviceId, sizeof record->deviceId);
    const IoFormatInfo& format = device.formats[0];
    record->format.formatIndex = 0;
    record->format.flags = format.flags;
    record->format.kind = format.kind;
    record->format.channelCount = 1;
    // -1 marks an unused slot. Channel 1, for example, gives the map 1, -1, -1 and so on.
    for (int16_t& entry : record->format.channelMap)
        entry = -1;
    record->format.channelMap[0] = static_cast<int16_t>(channel);
    record->format.bitsPerSample = format.bitsPerSample;
    record->format.bytesPerSample = format.bytesPerSample;
    record->format.sampleRate = format.maxSampleRate;
    return record;
}

IoResult ModuleHost::Open(IoStreamRecord& record, int32_t groupKey) {
    return table_.OpenStream(&table_, &record, groupKey);
}

}  // namespace nidaqtest
