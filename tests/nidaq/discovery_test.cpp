// Device discovery, the descriptors and the DeviceId, seen through the module's table.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "module_host.h"
#include "test_support.h"

namespace nidaqtest {
namespace {

// A store of tasks, some to be offered as devices and some not, is written before the module is
// loaded, and the devices it reports are compared with a table of expected rows. Store() and
// Cases() describe the same tasks in the same order, so a task added to one needs its row in the
// other. The DeviceId is checked against a digest computed by an outside program. The module's
// entry function and its device queries are also called directly, with arguments they must refuse.
constexpr char kModuleId[] = "5A3C9E20-7B41-4D6F-A8E2-3C0F91B6D7E4";
// This is 78 characters long, so the device name in front makes 83, more than the 63 the
// descriptor's name is expected to keep.
const std::string kLongTask = "wbinput_" + std::string(70, 'x');

std::string Store() {
    // The raw literal and the plain one after it join into one literal before kLongTask is added
    // at run time. The order of the tasks matters, because the offered devices are compared in
    // that order.
    return R"(
[[device]]
name = "Dev1"
[[device]]
name = "Dev2"
simulated = true
[[device]]
name = "PXI1Slot2"

[[task]]
name = "MyWBInput"
channels = ["Dev1_ai0", "Dev1_ai1"]
[[task]]
name = "wboutputs"
channels = ["Dev1_ao0"]
sink = { kind = "none" }
[[task]]
name = "wbinput_wboutput"
channels = ["Dev1_ai2"]
[[task]]
name = "wbinput_nodevice"
channels = ["ai0", "ai1"]
[[task]]
name = "wbinput_twodevices"
channels = ["Dev1_left", "Dev2_right"]
[[task]]
name = "recording_task"
channels = ["Dev1_ai0"]
[[task]]
name = "wbinput_unknowndevice"
channels = ["Dev9_ai0"]
[[task]]
name = "wbinput_brokentask"
channels = ["Dev1_ai0"]
faults = { load_fails = true }
[[task]]
name = "wbinput_mixed"
channels = ["Dev1_a_b", "aux", "dev1_c"]
[[task]]
name = "wbinput_pxi"
channels = ["PXI1Slot2_ai0"]
)"
           "[[task]]\nname = \"" +
           kLongTask + "\"\nchannels = [\"Dev1_ai0\"]\n";
}

struct DiscoveryCase {
    std::string task;
    std::optional<int> direction;  // none: the task is not offered
    std::string name;              // the descriptor's name
    std::vector<std::string> channels;
};

// A task with both markers in its name counts as an input only. With channels on Dev1 and Dev2 the
// row expects Dev2, and the suffix because the store marks Dev2 as simulated. A channel without a
// known device, such as "aux", is dropped, and a task left with no channel is not offered.
std::vector<DiscoveryCase> Cases() {
    return {
        {"MyWBInput", IoDirectionInput, "Dev1_MyWBInput", {"ai0", "ai1"}},
        {"wboutputs", IoDirectionOutput, "Dev1_wboutputs", {}},
        {"wbinput_wboutput", IoDirectionInput, "Dev1_wbinput_wboutput", {"ai2"}},
        {"wbinput_nodevice", std::nullopt, "", {}},
        {"wbinput_twodevices",
         IoDirectionInput,
         "Dev2_wbinput_twodevices (simulated)",
         {"left", "right"}},
        {"recording_task", std::nullopt, "", {}},
        {"wbinput_unknowndevice", std::nullopt, "", {}},
        {"wbinput_brokentask", std::nullopt, "", {}},
        // Only the text before the first "_" names the device, in any case.
        {"wbinput_mixed", IoDirectionInput, "Dev1_wbinput_mixed", {"a_b", "c"}},
        {"wbinput_pxi", IoDirectionInput, "PXI1Slot2_wbinput_pxi", {"ai0"}},
        {kLongTask, IoDirectionInput, ("Dev1_" + kLongTask).substr(0, 63), {"ai0"}},
    };
}

class DiscoveryTest : public testing::Test {
  protected:
    void SetUp() override { UseTaskStore(folder_.File("store.toml"), Store()); }
    ScratchFolder folder_;
};

TEST_F(DiscoveryTest, OffersMarkedTasksOnKnownDevicesInStoreOrder) {
    ModuleHost host;
    ASSERT_TRUE(host.Loaded());
    std::vector<std::string> expectedInputs;
    std::vector<std::string> expectedOutputs;
    for (const DiscoveryCase& row : Cases()) {
        SCOPED_TRACE(row.task);
        if (!row.direction) {
            // No descriptor name may contain the task's name, whichever device or direction it
            // might have been offered under.
            for (const auto* list : {&host.Inputs(), &host.Outputs()}) {
                for (const auto& device : *list) {
                    EXPECT_EQ(std::string(device->name).find(row.task), std::string::npos);
                }
            }
            continue;
        }
        (*row.direction == IoDirectionInput ? expectedInputs : expectedOutputs).push_back(row.name);
        const IoDeviceInfo* device = *row.direction == IoDirectionInput ? host.FindInput(row.name)
                                                                        : host.FindOutput(row.name);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->formatCount, 1);
        const IoFormatInfo& format = device->formats[0];
        if (*row.direction == IoDirectionInput) {
            EXPECT_EQ(format.flags, 0x20);
            EXPECT_EQ(format.kind, 2);
            EXPECT_STREQ(format.name, "44100hz pcm");
            EXPECT_STREQ(format.fileExtension, "");
            ASSERT_EQ(format.channelCount, row.channels.size());
            for (size_t k = 0; k < row.channels.size(); ++k) {
                EXPECT_EQ(format.channelNames[k], row.channels[k]);
            }
        } else {
            EXPECT_EQ(format.flags, 0x01);
            EXPECT_EQ(format.kind, 4);
            EXPECT_STREQ(format.name, "(file) 44100hz Mono wav player");
            EXPECT_STREQ(format.fileExtension, "wav");
            EXPECT_EQ(format.channelCount, 1);
            EXPECT_STREQ(format.channelNames[0], "");
        }
        EXPECT_EQ(format.bitsPerSample, 16);
        EXPECT_EQ(format.bytesPerSample, 2);
        EXPECT_EQ(format.maxSampleRate, 44100u);
        EXPECT_EQ(format.minSampleRate, 44100u);
    }
    std::vector<std::string> inputs;
    for (const auto& device : host.Inputs())
        inputs.push_back(device->name);
    std::vector<std::string> outputs;
    for (const auto& device : host.Outputs())
        outputs.push_back(device->name);
    // The lookups above find the expected devices but would miss surplus, repeated or reordered
    // ones; comparing the whole lists catches those.
    EXPECT_EQ(inputs, expectedInputs);
    EXPECT_EQ(outputs, expectedOutputs);
}

// The SHA-1 digest of `text` as the system's sha1sum program computes it.
std::vector<uint8_t> Sha1Sum(const ScratchFolder& folder, const std::string& text) {
    std::string input = folder.File("digest-input");
    std::string output = folder.File("digest-output");
    WriteText(input, text);
    std::string command = "sha1sum '" + input + "' > '" + output + "'";
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one. If the command leaves no output, the digest comes out empty and the caller's own
    // ASSERT ends the test before slicing it.
    EXPECT_EQ(std::system(command.c_str()), 0);
    // sha1sum prints 40 hex digits and then the file name. Each pair of digits makes one byte, so
    // "a9" becomes 169.
    std::string hex = ReadText(output).substr(0, 40);
    std::vector<uint8_t> digest;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        digest.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    EXPECT_EQ(digest.size(), 20u) << hex;
    return digest;
}

TEST_F(DiscoveryTest, DeviceIdIsNamePrefixAndDigestOfModuleDeviceAndTask) {
    struct IdCase {
        std::string device, task, name;
        size_t prefix;
    };
    const IdCase cases[] = {
        {"Dev1", "MyWBInput", "Dev1_MyWBInput", 4},
        {"PXI1Slot2", "wbinput_pxi", "PXI1Slot2_wbinput_pxi", 5},
        {"Dev2", "wbinput_twodevices", "Dev2_wbinput_twodevices (simulated)", 4},
    };
    ModuleHost host;
    ASSERT_TRUE(host.Loaded());
    for (const IdCase& row : cases) {
        SCOPED_TRACE(row.name);
        const IoDeviceInfo* device = host.FindInput(row.name);
        ASSERT_NE(device, nullptr);
        // The three parts are joined without a separator, and the device and task go in bare,
        // without the " (simulated)" suffix of the descriptor's name.
        std::vector<uint8_t> digest = Sha1Sum(folder_, kModuleId + row.device + row.task);
        ASSERT_EQ(digest.size(), 20u);
        // The id has 16 bytes: "Dev1" gives 4 and leaves 12 for the digest, while "PXI1Slot2"
        // gives its first 5, "PXI1S", and leaves 11. The end of the digest is cut off.
        std::vector<uint8_t> expected(row.device.begin(), row.device.begin() + row.prefix);
        expected.insert(expected.end(), digest.begin(), digest.begin() + (16 - row.prefix));
        EXPECT_EQ(std::vector<uint8_t>(device->deviceId, device->deviceId + 16), expected);
    }
}

// Calls the entry function itself instead of going through ModuleHost, so that the test can fill
// in the table's header and see which ones are refused.
TEST_F(DiscoveryTest, TableIdentityAndVersionCheck) {
    platform::DynamicLibrary library;
    ASSERT_TRUE(library.Load(NIDAQ_MODULE_PATH, true));
    auto getTheDriver =
        reinterpret_cast<IoGetTheDriverFn>(library.FindSymbol(IO_GET_THE_DRIVER_NAME));
    ASSERT_NE(getTheDriver, nullptr);
    EXPECT_EQ(getTheDriver(nullptr), IoFailed);

    struct HeaderCase {
        int16_t reserved, version;
        IoResult expected;
    };
    // Both header fields must fit: version 2 fails with reserved 0, and reserved 1 fails with
    // version 1.
    for (const HeaderCase& row : {HeaderCase{0, 2, IoVersionMismatch},
                                  HeaderCase{1, 1, IoVersionMismatch}, HeaderCase{0, 1, IoOk}}) {
        IoModuleTable table{};
        table.headerReserved = row.reserved;
        table.interfaceVersion = row.version;
        IoModuleTable before = table;
        ASSERT_EQ(getTheDriver(&table), row.expected);
        if (row.expected != IoOk) {
            EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0) << "table was written";
            continue;
        }
        EXPECT_EQ(table.versionMajor, 1);
        EXPECT_EQ(table.versionMinor, 0);
        // Exactly 36 characters are taken, so the check does not depend on a terminator after the
        // id.
        EXPECT_EQ(std::string(table.moduleId, 36), kModuleId);
        EXPECT_STREQ(table.moduleName, "Nidaq IO Module");
        EXPECT_EQ(table.reservedA, 1);
        EXPECT_EQ(table.reservedB, 0);
        EXPECT_NE(table.context, nullptr);
        for (auto slot :
             {reinterpret_cast<void*>(table.Init), reinterpret_cast<void*>(table.Term),
              reinterpret_cast<void*>(table.Prepare), reinterpret_cast<void*>(table.GetInputCount),
              reinterpret_cast<void*>(table.GetOutputCount),
              reinterpret_cast<void*>(table.GetInputDevice),
              reinterpret_cast<void*>(table.GetOutputDevice),
              reinterpret_cast<void*>(table.OpenStream), reinterpret_cast<void*>(table.CloseStream),
              reinterpret_cast<void*>(table.StartStream),
              reinterpret_cast<void*>(table.StopStream)}) {
            EXPECT_NE(slot, nullptr);
        }
    }
}

// The number of inputs is one past the last valid index, and the store yields a single output, so
// index 1 is past the end there. The null buffer is tried with the valid index 0, so the index
// cannot be what is refused.
TEST_F(DiscoveryTest, DeviceQueriesCheckIndexAndBuffer) {
    ModuleHost host;
    ASSERT_TRUE(host.Loaded());
    IoModuleTable& table = host.Table();
    auto info = std::make_unique<IoDeviceInfo>();
    const int32_t inputs = static_cast<int32_t>(host.Inputs().size());
    EXPECT_EQ(table.GetInputDevice(&table, inputs, info.get()), IoIndexOutOfRange);
    EXPECT_EQ(table.GetInputDevice(&table, -1, info.get()), IoIndexOutOfRange);
    EXPECT_EQ(table.GetInputDevice(&table, 0, nullptr), IoInvalidArgument);
    EXPECT_EQ(table.GetOutputDevice(&table, 1, info.get()), IoIndexOutOfRange);
    EXPECT_EQ(table.GetOutputDevice(&table, 0, nullptr), IoInvalidArgument);
}

// Not a DiscoveryTest, whose SetUp would write the full store first. The module must still load,
// with both lists empty.
TEST(DiscoveryWithoutStoreTest, NoStoreMeansNoDevices) {
    ScratchFolder folder;
    UseTaskStore(folder.File("empty.toml"), "");
    ModuleHost host;
    ASSERT_TRUE(host.Loaded());
    EXPECT_TRUE(host.Inputs().empty());
    EXPECT_TRUE(host.Outputs().empty());
}

}  // namespace
}  // namespace nidaqtest
