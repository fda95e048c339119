// The host's watches over a run, driven by a clock and a disk of the test's own: the disk guard
// holds a bird's new recordings while a folder is short of space, the dropout watch tells a
// device's birds of lost audio at most every ten seconds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "birds/bird.h"
#include "engine/input_group.h"
#include "host/disk_guard.h"
#include "host/dropout_watch.h"
#include "host/notification_log.h"
#include "host/run_summary.h"
#include "json_value.h"
#include "platform/free_space.h"

namespace warblex::host {
namespace {

// The free space the disk seam answers, per folder; a folder not listed cannot be asked.
std::map<std::string, uint64_t> freeSpace;

std::optional<uint64_t> FakeFreeBytes(const std::string& folder) {
    const auto found = freeSpace.find(folder);
    if (found == freeSpace.end())
        return std::nullopt;
    return found->second;
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

constexpr uint64_t kMiB = 1024 * 1024;

class DiskGuardTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::SetFreeBytesHookForTesting(&FakeFreeBytes); }
    void TearDown() override {
        platform::SetFreeBytesHookForTesting(nullptr);
        freeSpace.clear();
    }
};

TEST_F(DiskGuardTest, AShortFolderHoldsTheBirdUntilItHasRoomAgain) {
    // One look per step: at `t`, the temporary folder has `temp` MiB free (-1: it cannot be
    // asked), the completed one 500; after it the bird is held or not.
    struct Step {
        double t;
        int temp;
        bool held;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        double heldSeconds;  // at the end, at the time of the last step
        int directFinishes;
    };
    const Case cases[] = {
        {"never short", {{0, 500, false}, {5, 201, false}}, 0, 0},
        {"short, then room again",
         {{0, 500, false}, {2, 199, true}, {3, 150, true}, {5, 300, false}, {6, 300, false}},
         3,
         1},
        // Room again means the minimum and 5 % more (210 MiB), so that one freed file does not
        // let it flap.
        {"just above the minimum stays held",
         {{0, 199, true}, {1, 205, true}, {2, 209, true}, {3, 210, false}},
         3,
         1},
        {"looks within a second are skipped",
         {{0, 500, false}, {0.5, 100, false}, {0.99, 100, false}, {1.0, 100, true}, {4, 100, true}},
         3,
         1},
        {"a folder that cannot be asked changes nothing",
         {{0, 100, true}, {1, -1, true}, {2, -1, true}, {3, 400, false}},
         3,
         1},
        {"held twice", {{0, 100, true}, {1, 400, false}, {2, 100, true}, {4, 400, false}}, 3, 2},
        {"held at the end counts up to the end",
         {{0, 500, false}, {1, 100, true}, {9, 100, true}},
         8,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream console, events;
        NotificationLog log(console, &events);
        double now = 0;
        DiskGuard guard(log, 200 * kMiB, [&now] { return now; });
        Bird bird;
        int directFinishes = 0;
        guard.Watch("Robin", bird, {"/temp", "/completed", "/temp", ""},
                    [&directFinishes] { ++directFinishes; });
        freeSpace["/completed"] = 500 * kMiB;
        for (const Step& step : c.steps) {
            now = step.t;
            if (step.temp < 0)
                freeSpace.erase("/temp");
            else
                freeSpace["/temp"] = static_cast<uint64_t>(step.temp) * kMiB;
            guard.Check();
            EXPECT_EQ(bird.NewRecordingsHeld(), step.held) << "at " << step.t;
        }
        guard.Finish();
        EXPECT_DOUBLE_EQ(guard.SecondsHeldBack(bird), c.heldSeconds);
        EXPECT_EQ(directFinishes, c.directFinishes);
        // One notice each time the bird is held, one each time it may record again.
        EXPECT_EQ(CountOf(events.str(), "\"kind\": \"disk low\""), c.directFinishes);
        EXPECT_EQ(CountOf(events.str(), "\"kind\": \"disk ok\""),
                  c.directFinishes - (bird.NewRecordingsHeld() ? 1 : 0));
    }
}

TEST_F(DiskGuardTest, AMinimumOfZeroWatchesNothing) {
    std::ostringstream console, events;
    NotificationLog log(console, &events);
    DiskGuard guard(log, 0, [] { return 0.0; });
    Bird bird;
    guard.Watch("Robin", bird, {"/temp"});
    freeSpace["/temp"] = 0;
    guard.Check();
    EXPECT_FALSE(bird.NewRecordingsHeld());
    EXPECT_TRUE(events.str().empty());
}

TEST(DropoutWatchTest, ADeviceIsToldOfLostAudioAtOnceAndThenAtMostEveryTenSeconds) {
    // At `t` the device has lost `failed` reads and `overruns`; `told` notices so far.
    struct Step {
        double t;
        uint64_t failed;
        uint64_t overruns;
        int told;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"nothing lost", {{0, 0, 0, 0}, {30, 0, 0, 0}}},
        {"the first loss at once", {{0, 0, 0, 0}, {3, 1, 0, 1}}},
        {"more within ten seconds waits",
         {{0, 1, 0, 1}, {2, 5, 0, 1}, {9.9, 6, 0, 1}, {10, 6, 0, 2}, {11, 7, 0, 2}}},
        {"no new loss, no new notice", {{0, 1, 0, 1}, {20, 1, 0, 1}, {40, 1, 1, 2}}},
        {"overruns count as losses", {{0, 0, 2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream console, events;
        NotificationLog log(console, &events);
        double now = 0;
        DropoutWatch watch(log, [&now] { return now; });
        auto counts = std::make_shared<InputDeliveryCounts>();
        Bird robin, wren;
        watch.Watch("Dev1", counts, {{"Robin", &robin}});
        // A second group of the same device adds its birds; the device is told once for all.
        watch.Watch("Dev1", counts, {{"Wren", &wren}});
        for (const Step& step : c.steps) {
            now = step.t;
            counts->readsFailed.store(step.failed);
            counts->overruns.store(step.overruns);
            watch.Check();
            EXPECT_EQ(CountOf(events.str(), "\"bird\": \"Robin\", \"kind\": \"audio lost\""),
                      step.told)
                << "at " << step.t;
            EXPECT_EQ(CountOf(events.str(), "\"bird\": \"Wren\", \"kind\": \"audio lost\""),
                      step.told)
                << "at " << step.t;
        }
        if (c.steps.back().told > 0) {
            EXPECT_NE(events.str().find("Dev1 is losing audio: "), std::string::npos);
        }
    }
}

TEST(RunSummaryTest, TheSummaryShowsWhatEachBirdAndEachDeviceLost) {
    BirdSummary robin;
    robin.name = "Robin";
    robin.blocksLost = 7;
    robin.secondsHeldBack = 12.5;
    robin.logLinesWritten = 9;
    robin.logWriteFailures = 1;
    BirdSummary wren;
    wren.name = "Wren";
    std::vector<BirdSummary> birds{robin, wren};
    const std::vector<DeviceSummary> devices{{"Dev1", {"Robin"}, 100, 3, 2, 1}};
    AddDeviceCounts(birds, devices);

    std::ostringstream json;
    WriteSummaryJson(json, birds, devices);
    hosttest::JsonValue summary;
    ASSERT_TRUE(hosttest::ParseJson(json.str(), summary)) << json.str();
    struct Field {
        const char* key;
        double robin;
        double wren;  // not on the device: nothing of it
    };
    for (const Field& f :
         {Field{"blocks_lost", 7, 0}, Field{"reads_failed", 3, 0}, Field{"overruns", 2, 0},
          Field{"blocks_dropped_at_gate", 1, 0}, Field{"seconds_held_back", 12.5, 0},
          Field{"log_lines", 9, 0}, Field{"log_write_failures", 1, 0}}) {
        SCOPED_TRACE(f.key);
        EXPECT_EQ(summary["birds"][0][f.key].number, f.robin);
        EXPECT_EQ(summary["birds"][1][f.key].number, f.wren);
    }
    const hosttest::JsonValue& device = summary["devices"][0];
    EXPECT_EQ(device["name"].text, "Dev1");
    EXPECT_EQ(device["birds"][0].text, "Robin");
    EXPECT_EQ(device["blocks_received"].number, 100);
    EXPECT_EQ(device["reads_failed"].number, 3);
    EXPECT_EQ(device["overruns"].number, 2);
    EXPECT_EQ(device["blocks_dropped_at_gate"].number, 1);

    std::ostringstream table;
    PrintSummaryTable(table, birds);
    PrintDeviceTable(table, devices);
    const std::string text = table.str();
    EXPECT_NE(text.find("blocks lost  held back s"), std::string::npos) << text;
    EXPECT_NE(text.find("           7       12.500"), std::string::npos) << text;
    EXPECT_NE(text.find("Dev1               100             3          2                1"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace warblex::host
