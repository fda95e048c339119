// The module side of the contract, called directly as the host would.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "fixture_config.h"
#include "iomodule/format_matching.h"
#include "iomodule/io_module_interface.h"
#include "platform/dynamic_library.h"

namespace {

using fixture::ModuleFolder;

// The header the module accepts is headerReserved 0, left by the memset, with interfaceVersion 1.
// Changing either one gives IoVersionMismatch, as the cases of VersionCheckLeavesTheTableUntouched
// show.
IoModuleTable FreshTable() {
    IoModuleTable table;
    std::memset(&table, 0, sizeof table);
    table.interfaceVersion = 1;
    return table;
}

class ModuleContract : public ::testing::Test {
  protected:
    // Goes only as far as the entry point. No table is filled or initialised here, so a test can
    // call getTheDriver_ on a table of its own.
    void SetUp() override {
        path_ = folder_.InstallGood();
        ASSERT_TRUE(library_.Load(path_, true));
        getTheDriver_ =
            reinterpret_cast<IoGetTheDriverFn>(library_.FindSymbol(IO_GET_THE_DRIVER_NAME));
        ASSERT_NE(nullptr, getTheDriver_);
    }
    void Initialize() {
        table_ = FreshTable();
        ASSERT_EQ(IoOk, getTheDriver_(&table_));
        ASSERT_EQ(IoOk, table_.Init(&table_));
        // Set last, since an ASSERT that fails above returns before it: TearDown then calls Term
        // only on a table whose Init succeeded.
        initialized_ = true;
    }
    void TearDown() override {
        if (initialized_)
            table_.Term(&table_);
    }

    // Members are destroyed in reverse order, so library_ goes before folder_, which its file was
    // installed in.
    ModuleFolder folder_;
    std::string path_;
    platform::DynamicLibrary library_;
    IoGetTheDriverFn getTheDriver_ = nullptr;
    IoModuleTable table_{};
    bool initialized_ = false;
};

TEST_F(ModuleContract, VersionCheckLeavesTheTableUntouched) {
    // The first two rows have a wrong version, the last two the right version behind a non-zero
    // headerReserved, so both fields are shown to count.
    const struct {
        int16_t headerReserved;
        int16_t interfaceVersion;
    } cases[] = {{0, 2}, {0, 0}, {1, 1}, {-1, 1}};
    for (const auto& row : cases) {
        IoModuleTable table;
        // A non-zero fill makes a stray write of zero visible to the memcmp below; a zeroed table
        // would hide it.
        std::memset(&table, 0xA5, sizeof table);
        table.headerReserved = row.headerReserved;
        table.interfaceVersion = row.interfaceVersion;
        IoModuleTable before = table;
        EXPECT_EQ(IoVersionMismatch, getTheDriver_(&table)) << row.interfaceVersion;
        EXPECT_EQ(0, std::memcmp(&before, &table, sizeof table)) << row.interfaceVersion;
    }
    EXPECT_EQ(IoFailed, getTheDriver_(nullptr));
}

TEST_F(ModuleContract, GetTheDriverFillsIdentityAndEverySlot) {
    Initialize();
    EXPECT_EQ(0, std::memcmp(fixture::kGoodModuleId, table_.moduleId, IoModuleIdLength));
    EXPECT_STREQ("Fixture IO Module", table_.moduleName);
    EXPECT_EQ(2, table_.versionMajor);
    EXPECT_EQ(5, table_.versionMinor);
    EXPECT_EQ(1, table_.reservedA);
    EXPECT_NE(nullptr, table_.context);
    EXPECT_NE(nullptr, table_.StopStream);
}

TEST_F(ModuleContract, DeviceQueriesCheckTheirArguments) {
    Initialize();
    // Starts at -1 so that a call which writes nothing cannot pass. Two inputs make index 2 the
    // first one out of range in the rows below; the single output makes it index 1.
    int32_t count = -1;
    ASSERT_EQ(IoOk, table_.GetInputCount(&table_, &count));
    ASSERT_EQ(2, count);
    auto info = std::make_unique<IoDeviceInfo>();
    const struct {
        IoGetDeviceFn call;
        int32_t index;
        bool nullOut;
        IoResult expected;
    } cases[] = {
        {table_.GetInputDevice, 0, false, IoOk},
        {table_.GetInputDevice, 2, false, IoIndexOutOfRange},
        {table_.GetInputDevice, -1, false, IoIndexOutOfRange},
        {table_.GetInputDevice, 0, true, IoInvalidArgument},
        {table_.GetOutputDevice, 0, false, IoOk},
        {table_.GetOutputDevice, 1, false, IoIndexOutOfRange},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.expected, row.call(&table_, row.index, row.nullOut ? nullptr : info.get()))
            << row.index;
    }
    EXPECT_EQ(IoInvalidArgument, table_.GetOutputCount(&table_, nullptr));
}

TEST_F(ModuleContract, OpenStreamTwiceOnOneRecordFails) {
    Initialize();
    auto info = std::make_unique<IoDeviceInfo>();
    ASSERT_EQ(IoOk, table_.GetInputDevice(&table_, 1, info.get()));
    IoStreamRecord record;
    // Leaves moduleHandle null before the open, so the non-null check afterwards proves that
    // OpenStream set it.
    std::memset(&record, 0, sizeof record);
    record.direction = IoDirectionInput;
    std::memcpy(record.deviceId, info->deviceId, sizeof record.deviceId);
    record.format = BuildFormatSelection(info->formats[0], 0);
    ASSERT_EQ(IoOk, table_.OpenStream(&table_, &record, 1971));
    EXPECT_NE(nullptr, record.moduleHandle);
    EXPECT_EQ(1971, record.groupKey);
    EXPECT_EQ(nullptr, record.Trigger) << "an input stream offers no Trigger";
    EXPECT_EQ(IoFailed, table_.OpenStream(&table_, &record, 1971));
    EXPECT_EQ(IoInvalidArgument, table_.OpenStream(&table_, nullptr, 1971));
    // CloseStream clears the handle but the record stays with the caller. Starting it then gives
    // IoInvalidArgument, not the IoFailed of a second open.
    table_.CloseStream(&table_, &record);
    EXPECT_EQ(nullptr, record.moduleHandle);
    EXPECT_EQ(IoInvalidArgument, table_.StartStream(&table_, &record));
}

}  // namespace
