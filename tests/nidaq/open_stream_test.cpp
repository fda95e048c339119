// OpenStream and CloseStream: which selections and combinations of streams are accepted.

#include <gtest/gtest.h>

#include "module_host.h"
#include "test_support.h"

namespace nidaqtest {
namespace {

// A device is listed under its device name, an underscore and the task name, hence
// Dev1_wbinput_pair. That input has two channels, so 0 and 1 are its valid channel indexes.
const char* const kStore = R"(
[[device]]
name = "Dev1"
[[task]]
name = "wbinput_pair"
clock = "fast"
channels = ["Dev1_ai0", "Dev1_ai1"]
[[task]]
name = "wboutput_speaker"
channels = ["Dev1_ao0"]
sink = { kind = "none" }
)";

// Stands for a slot value the record holds before OpenStream.
IoResult IO_CALL LeftOverSlot(IoStreamRecord*, const char*) {
    // Only the address of this function matters: the test checks that OpenStream replaces it with
    // null.
    return IoOk;
}

class OpenStreamTest : public testing::Test {
  protected:
    // The store has to be in place before ModuleHost is constructed, because the constructor
    // already enumerates the devices.
    void SetUp() override {
        UseTaskStore(folder_.File("store.toml"), kStore);
        host_ = std::make_unique<ModuleHost>();
        ASSERT_TRUE(host_->Loaded());
        input_ = host_->FindInput("Dev1_wbinput_pair");
        output_ = host_->FindOutput("Dev1_wboutput_speaker");
        ASSERT_NE(input_, nullptr);
        ASSERT_NE(output_, nullptr);
    }
    // Ends the module while its store folder still exists. input_ and output_ point into the host
    // and dangle from here on.
    void TearDown() override { host_.reset(); }

    ScratchFolder folder_;
    std::unique_ptr<ModuleHost> host_;
    const IoDeviceInfo* input_ = nullptr;
    const IoDeviceInfo* output_ = nullptr;
};

TEST_F(OpenStreamTest, RejectsSelectionsTheDeviceCannotServe) {
    struct Case {
        const char* what;
        int channelCount;
        int channel;
        bool unknownDevice;
        IoResult expected;
    };
    // With two channels on the device, 2 is the first index out of range.
    const Case cases[] = {
        {"channel 1", 1, 1, false, IoOk},
        {"two channels", 2, 0, false, IoFailed},
        {"channel equal to the count", 1, 2, false, IoFailed},
        {"negative channel", 1, -1, false, IoFailed},
        {"unknown device", 1, 0, true, IoFailed},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        auto record = ModuleHost::NewRecord(IoDirectionInput, *input_, row.channel);
        record->format.channelCount = static_cast<uint16_t>(row.channelCount);
        // A valid second entry makes the two-channel row fail for its count and not for a -1 in
        // the map. In the one-channel rows it lies beyond channelCount and must be ignored.
        record->format.channelMap[1] = 1;
        // Inverting one byte gives an id that differs from the enumerated one.
        if (row.unknownDevice)
            record->deviceId[15] ^= 0xFF;
        record->SetFilePath = LeftOverSlot;
        ASSERT_EQ(host_->Open(*record, 77), row.expected);
        // The group key is stored in the record even when the selection is refused.
        EXPECT_EQ(record->groupKey, 77);
        EXPECT_EQ(record->SetFilePath, nullptr) << "slots are cleared first";
        // A non-null moduleHandle is the mark of an open record, so a refused one must keep it
        // null.
        EXPECT_EQ(record->moduleHandle != nullptr, row.expected == IoOk);
        if (row.expected == IoOk) {
            EXPECT_NE(record->SetSettings, nullptr);
            EXPECT_NE(record->GetSettings, nullptr);
            // An input stream has no Trigger; OneOutputStreamPerDevice expects one on an output.
            EXPECT_EQ(record->Trigger, nullptr);
            EXPECT_EQ(host_->Open(*record), IoFailed) << "opened twice";
            host_->Close(*record);
        }
    }
}

// Channels are exclusive within one group key. Group 1971, the default, holds channels 0 and 1
// here, while group 5 may open channel 0 as well.
TEST_F(OpenStreamTest, SharedCaptureRefusesAChannelAlreadyOpen) {
    auto first = ModuleHost::NewRecord(IoDirectionInput, *input_, 0);
    auto sameChannel = ModuleHost::NewRecord(IoDirectionInput, *input_, 0);
    auto otherChannel = ModuleHost::NewRecord(IoDirectionInput, *input_, 1);
    auto otherGroup = ModuleHost::NewRecord(IoDirectionInput, *input_, 0);
    ASSERT_EQ(host_->Open(*first), IoOk);
    EXPECT_EQ(host_->Open(*sameChannel), IoFailed);
    EXPECT_EQ(host_->Open(*otherChannel), IoOk);
    EXPECT_EQ(host_->Open(*otherGroup, 5), IoOk);
    host_->Close(*otherGroup);
    host_->Close(*otherChannel);
    host_->Close(*first);
    // The record refused earlier is used again, so a failed Open must leave it fit for another
    // try.
    EXPECT_EQ(host_->Open(*sameChannel), IoOk) << "the channel is free again";
    host_->Close(*sameChannel);
}

TEST_F(OpenStreamTest, OneOutputStreamPerDevice) {
    auto first = ModuleHost::NewRecord(IoDirectionOutput, *output_, 0);
    auto second = ModuleHost::NewRecord(IoDirectionOutput, *output_, 0);
    ASSERT_EQ(host_->Open(*first), IoOk);
    EXPECT_NE(first->Trigger, nullptr);
    EXPECT_NE(first->SetFilePath, nullptr);
    // The output is refused for as long as the first stream is open, and closing that one is
    // enough to free it.
    EXPECT_EQ(host_->Open(*second), IoFailed);
    host_->Close(*first);
    EXPECT_EQ(host_->Open(*second), IoOk);
    host_->Close(*second);
}

TEST_F(OpenStreamTest, StreamOperationsNeedAnOpenRecord) {
    IoModuleTable& table = host_->Table();
    EXPECT_EQ(table.OpenStream(&table, nullptr, 1971), IoInvalidArgument);
    EXPECT_EQ(table.StartStream(&table, nullptr), IoInvalidArgument);
    EXPECT_EQ(table.StopStream(&table, nullptr), IoInvalidArgument);
    auto closed = ModuleHost::NewRecord(IoDirectionInput, *input_, 0);
    // A zero-filled record that was never opened gets the same answer as a null pointer.
    EXPECT_EQ(host_->Start(*closed), IoInvalidArgument);
    EXPECT_EQ(host_->Stop(*closed), IoInvalidArgument);
    // CloseStream gives no result to check, so the test is that closing null or a never opened
    // record simply returns.
    table.CloseStream(&table, nullptr);
    host_->Close(*closed);
}

}  // namespace
}  // namespace nidaqtest
