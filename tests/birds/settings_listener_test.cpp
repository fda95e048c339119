/*
 * Tests how a settings store passes gets and sets through its chain of listeners. One listener
 * class logs each hook and hands it on through the base class; a second one, derived from it,
 * changes or remembers values before logging. The listeners of a test write into one shared log,
 * so the order of its lines is the order in which the chain ran, and the values in them show what
 * each listener was given or left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "birds/bird_settings.h"
#include "birds/settings_store.h"

namespace warblex {
namespace {

// Writes every hook call into a shared log as "<name> <hook> <id> <value>" and passes it on.
class LoggingListener : public SettingsListener {
  public:
    // The log is kept by reference and has to outlive the listener.
    LoggingListener(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}

    void OnGetLong(SettingsStore& store, int32_t id, int32_t& value) override {
        Log("getLong", id, std::to_string(value));
        // The base call carries the get to the next listener; without it the chain would end here.
        // Logging comes first, so the line holds the value before later listeners touch it.
        SettingsListener::OnGetLong(store, id, value);
    }
    void OnGetString(SettingsStore& store, int32_t id, std::string& value) override {
        Log("getString", id, value);
        SettingsListener::OnGetString(store, id, value);
    }
    void OnGetFloat(SettingsStore& store, int32_t id, float& value) override {
        Log("getFloat", id, std::to_string(value));
        SettingsListener::OnGetFloat(store, id, value);
    }
    void OnSetLong(SettingsStore& store, int32_t id, int32_t value) override {
        Log("setLong", id, std::to_string(value));
        // A set hands its value over by copy, so unlike a get, a listener cannot alter it for the
        // others by assigning to it.
        SettingsListener::OnSetLong(store, id, value);
    }
    void OnSetString(SettingsStore& store, int32_t id, const std::string& value) override {
        Log("setString", id, value);
        SettingsListener::OnSetString(store, id, value);
    }
    void OnSetFloat(SettingsStore& store, int32_t id, float value) override {
        Log("setFloat", id, std::to_string(value));
        SettingsListener::OnSetFloat(store, id, value);
    }
    void OnAttach(SettingsStore& store) override {
        // Kept after a detach, so it names the store of the latest attach.
        seenStore = &store;
        log_.push_back(name_ + " attach");
    }
    void OnDetach(SettingsStore&) override { log_.push_back(name_ + " detach"); }

    SettingsStore* seenStore = nullptr;

  private:
    void Log(const char* hook, int32_t id, const std::string& value) {
        // Gives lines such as "first setLong 2 5".
        log_.push_back(name_ + " " + hook + " " + std::to_string(id) + " " + value);
    }

    std::string name_;
    std::vector<std::string>& log_;
};

// Answers Mute (long 10) the way a running recorder does, and adds one to long 2.
class AnsweringListener : public LoggingListener {
  public:
    using LoggingListener::LoggingListener;

    void OnGetLong(SettingsStore& store, int32_t id, int32_t& value) override {
        // Mute replaces whatever came down the chain, while PeakThreshold below builds on it: 100
        // becomes 101.
        if (id == LongValueId::Mute)
            value = muted;
        if (id == LongValueId::PeakThreshold)
            value += 1;
        // Called after the change, so this listener's own line already shows the new value.
        LoggingListener::OnGetLong(store, id, value);
    }
    void OnGetString(SettingsStore& store, int32_t id, std::string& value) override {
        if (id == StringValueId::Name)
            value += "!";
        LoggingListener::OnGetString(store, id, value);
    }
    void OnGetFloat(SettingsStore& store, int32_t id, float& value) override {
        if (id == 7)
            value = 3.5f;
        LoggingListener::OnGetFloat(store, id, value);
    }
    void OnSetLong(SettingsStore& store, int32_t id, int32_t value) override {
        // Remembered here so that a later get of Mute can be answered from it.
        if (id == LongValueId::Mute)
            muted = value;
        LoggingListener::OnSetLong(store, id, value);
    }

    // Starts at 0, which differs from the -1 that Mute reads as when no listener is attached.
    int32_t muted = 0;
};

class ListenerChainTest : public ::testing::Test {
  protected:
    void AttachAll() {
        settings.AttachListener(&first);
        settings.AttachListener(&answering);
        settings.AttachListener(&last);
        // Drops the three attach lines, so a test sees only the calls it makes itself.
        log.clear();
    }
    // The log lines of one call, in chain order.
    std::vector<std::string> Expect(const std::string& hook, int32_t id,
                                    const std::vector<std::string>& values) {
        // In the order AttachAll uses. `values` holds one entry per listener and may have three at
        // most, as it indexes this array.
        const char* names[] = {"first", "answering", "last"};
        std::vector<std::string> lines;
        for (size_t i = 0; i < values.size(); ++i) {
            lines.push_back(std::string(names[i]) + " " + hook + " " + std::to_string(id) + " " +
                            values[i]);
        }
        return lines;
    }

    // Declared ahead of the listeners, which take a reference to it when they are constructed.
    std::vector<std::string> log;
    BirdSettings settings;
    LoggingListener first{"first", log};
    AnsweringListener answering{"answering", log};
    LoggingListener last{"last", log};
};

TEST_F(ListenerChainTest, AttachAppendsAtTheTailOnceAndTellsTheListener) {
    settings.AttachListener(&first);
    settings.AttachListener(nullptr);
    settings.AttachListener(&answering);
    settings.AttachListener(&first);  // already in the chain
    settings.AttachListener(&last);
    // Three lines for five calls: neither the null nor the repeated attach told a listener
    // anything.
    EXPECT_EQ(log, (std::vector<std::string>{"first attach", "answering attach", "last attach"}));
    EXPECT_EQ(first.seenStore, &settings);
    EXPECT_EQ(settings.FirstListener(), &first);
    EXPECT_EQ(settings.LastListener(), &last);
    EXPECT_EQ(first.Previous(), nullptr);
    EXPECT_EQ(first.Next(), &answering);
    EXPECT_EQ(answering.Previous(), &first);
    EXPECT_EQ(answering.Next(), &last);
    EXPECT_EQ(last.Next(), nullptr);
}

TEST_F(ListenerChainTest, EverySetReachesEveryListenerIgnoredIdsIncluded) {
    AttachAll();
    struct Case {
        std::string hook;
        int32_t id;
        std::string value;
    };
    // Values are text so that one table serves all three types. Floats go through std::to_string
    // because the log does too: 2.0f is logged as "2.000000", not "2".
    const Case cases[] = {
        {"setLong", LongValueId::PeakThreshold, "5"},
        {"setLong", LongValueId::InputModuleVersionMajor, "7"},  // read-only
        {"setLong", LongValueId::DirectRecord, "1"},             // stores nothing
        {"setLong", 4711, "-3"},                                 // unlisted
        {"setString", 4, "ignored"},
        {"setString", StringValueId::InputDescription, "computed"},
        {"setString", StringValueId::Name, "Robin"},
        {"setFloat", FloatValueId::PeakGain, std::to_string(2.0f)},
        {"setFloat", 99, std::to_string(-1.0f)},
    };
    for (const Case& c : cases) {
        log.clear();
        if (c.hook == "setLong")
            settings.SetLongValue(c.id, std::stoi(c.value));
        if (c.hook == "setString")
            settings.SetStringValue(c.id, c.value);
        if (c.hook == "setFloat")
            settings.SetFloatValue(c.id, std::stof(c.value));
        // The same value three times, since a set reaches each listener unchanged whether or not
        // the store keeps it.
        EXPECT_EQ(log, Expect(c.hook, c.id, {c.value, c.value, c.value})) << c.hook << c.id;
    }
    // The 7 sent above went through the chain but was not stored.
    EXPECT_EQ(settings.GetLongValue(LongValueId::InputModuleVersionMajor), 0);
    EXPECT_EQ(answering.muted, 0);
}

TEST_F(ListenerChainTest, AGetAnswersWhatTheWholeChainLeaves) {
    // Stored before the listeners join, so these sets leave no lines in the log.
    settings.SetLongValue(LongValueId::PeakThreshold, 100);
    settings.SetStringValue(StringValueId::Name, "Wren");
    AttachAll();

    EXPECT_EQ(settings.GetLongValue(LongValueId::PeakThreshold), 101);
    // The first listener sees the stored 100, the second adds one, and the last and the caller get
    // 101.
    EXPECT_EQ(log, Expect("getLong", 2, {"100", "101", "101"}));

    log.clear();
    EXPECT_EQ(settings.GetStringValue(StringValueId::Name), "Wren!");
    EXPECT_EQ(log, Expect("getString", 5, {"Wren", "Wren!", "Wren!"}));

    log.clear();
    // Here the second listener replaces the incoming 0 outright. 3.5 is exact in binary, so
    // comparing with == holds.
    EXPECT_EQ(settings.GetFloatValue(7), 3.5f);
    EXPECT_EQ(log, Expect("getFloat", 7,
                          {std::to_string(0.0f), std::to_string(3.5f), std::to_string(3.5f)}));

    // Mute is answered by the listener once one is attached.
    EXPECT_EQ(settings.GetLongValue(LongValueId::Mute), 0);
    // The set reaches `muted` through OnSetLong, and the next get is answered from there.
    settings.SetLongValue(LongValueId::Mute, 1);
    EXPECT_EQ(settings.GetLongValue(LongValueId::Mute), 1);
}

TEST_F(ListenerChainTest, FloatIdsZeroAndOneAreAnsweredWithoutTheChain) {
    AttachAll();
    EXPECT_EQ(settings.GetFloatValue(FloatValueId::PeakGain), 1.0f);
    EXPECT_EQ(settings.GetFloatValue(FloatValueId::InputGain), 1.0f);
    // No line means no get hook ran. Sets are different: the PeakGain case in the table above does
    // reach the chain.
    EXPECT_TRUE(log.empty());
}

TEST_F(ListenerChainTest, DetachTellsEveryListenerHeadToTailAndEmptiesTheChain) {
    AttachAll();
    settings.DetachAllListeners();
    EXPECT_EQ(log, (std::vector<std::string>{"first detach", "answering detach", "last detach"}));
    EXPECT_EQ(settings.FirstListener(), nullptr);
    EXPECT_EQ(settings.LastListener(), nullptr);
    log.clear();
    settings.SetLongValue(LongValueId::PeakThreshold, 9);
    // The detached listener still holds 0 in `muted`, so -1 shows that it was not asked.
    EXPECT_EQ(settings.GetLongValue(LongValueId::Mute), -1);
    EXPECT_TRUE(log.empty());
    // A detached listener can join a chain again.
    settings.AttachListener(&last);
    EXPECT_EQ(settings.FirstListener(), &last);
    // It used to be the tail behind two others; attached alone it is the head, with no links left
    // from the old chain.
    EXPECT_EQ(last.Next(), nullptr);
}

TEST(SettingsStoreTest, TheBaseStoresNothingAndOnlyRunsTheChain) {
    std::vector<std::string> log;
    SettingsStore store;
    // With no listener to change them, these are the values a get starts from: -1, an empty string
    // and 0.
    EXPECT_EQ(store.GetLongValue(2), -1);
    EXPECT_EQ(store.GetStringValue(5), "");
    EXPECT_EQ(store.GetFloatValue(0), 0.0f);
    AnsweringListener listener("answering", log);
    store.AttachListener(&listener);
    store.SetLongValue(LongValueId::Mute, 4);
    // The 4 comes from the listener's `muted`, since the base store keeps nothing.
    EXPECT_EQ(store.GetLongValue(LongValueId::Mute), 4);
    // The listener only answers float id 7, so id 0 keeps its starting value.
    EXPECT_EQ(store.GetFloatValue(0), 0.0f);
    EXPECT_EQ(store.GetFloatValue(7), 3.5f);
    // Empties the chain while the listener still exists; being declared after the store, it is
    // destroyed first.
    store.DetachAllListeners();
}

}  // namespace
}  // namespace warblex
