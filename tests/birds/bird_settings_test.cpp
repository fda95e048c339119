/*
 * Drives the bird settings through their numeric long, string and float ids and compares what each
 * getter answers with tables of expected values. The tables that set values start every row from a
 * new BirdSettings, so a row is judged against the defaults and not against what an earlier row
 * left. Snapshot and Changed reduce the readable state to a list of differing keys, which lets a
 * test show that a set left other ids alone. Further tests cover the Base64 helpers that carry the
 * identity bytes, and a reader thread that runs while values are being replaced.
 */
#include "birds/bird_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "birds/base64.h"
#include "birds/bird.h"
#include "platform/thread.h"

namespace warblex {
namespace {

// Every value a host can read back, keyed by "L<id>", "S<id>" or "F<id>".
std::map<std::string, std::string> Snapshot(BirdSettings& settings) {
    std::map<std::string, std::string> values;
    // The range runs one id below zero and past 29, the highest id that answers a stored long, so
    // a write that strays into an unknown id shows up as a difference too.
    for (int32_t id = -1; id <= 31; ++id) {
        values["L" + std::to_string(id)] = std::to_string(settings.GetLongValue(id));
        values["S" + std::to_string(id)] = settings.GetStringValue(id);
        // std::to_string prints six decimals, so two floats that differ by less than that look the
        // same here; 0.0000001 reads as "0.000000". Test values must be coarser.
        values["F" + std::to_string(id)] = std::to_string(settings.GetFloatValue(id));
    }
    return values;
}

// The keys whose values differ between two snapshots.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : before) {
        // at() throws on a missing key, so both maps must come from Snapshot, which fills the same
        // keys each time.
        if (after.at(key) != value)
            keys.push_back(key);
    }
    return keys;
}

// The text a zeroed identity field reads back as. 16 bytes give 22 'A's and "==", while 36 bytes
// divide evenly by three and give 48 'A's without padding.
std::string Zeros64(size_t bytes) {
    const std::vector<uint8_t> zeros(bytes, 0);
    return Base64Encode(zeros.data(), zeros.size());
}

std::string Encode(const std::vector<uint8_t>& bytes) {
    return Base64Encode(bytes.data(), bytes.size());
}

// Makes bytes that all differ for n up to 256, because steps of 7 modulo 256 do not repeat
// earlier. The cast wraps: with first 200, element 8 is 200 + 56 = 256 and becomes 0. A shifted or
// shortened copy therefore never equals the original.
std::vector<uint8_t> Counting(size_t n, uint8_t first) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(first + i * 7);
    return bytes;
}

// What both description ids read while neither a module nor a device has been selected.
const char* const kNoSelection = "invalid module invalid device unknown format";

TEST(BirdSettingsTest, AFreshBirdAnswersItsDefaults) {
    struct LongCase {
        int32_t id;
        int32_t expected;
    };
    // Ids outside 0 to 29 answer -1, even at the ends of the int32_t range. Ids 20 and 26 answer
    // 65535 and not -1, since all 16 bits set are read back without a sign. Ids 28 and 29 give the
    // same defaults as 12 and 13, whose fields they share.
    const LongCase longs[] = {
        {0, 0},   {1, -1},   {2, 30000}, {3, 1000}, {4, 1},        {5, 1},        {6, 5000},
        {7, 500}, {8, -1},   {9, 1},     {10, -1},  {11, 0},       {12, 2},       {13, 0},
        {14, 0},  {15, 500}, {16, 1},    {17, 0},   {18, 0},       {19, 0},       {20, 65535},
        {21, 0},  {22, 2},   {23, 0},    {24, 0},   {25, 0},       {26, 65535},   {27, 0},
        {28, 2},  {29, 0},   {30, -1},   {-5, -1},  {INT_MIN, -1}, {INT_MAX, -1},
    };
    struct StringCase {
        int32_t id;
        std::string expected;
    };
    // Ids 9 and 11 are the Base64 of 36 zero bytes and ids 10 and 12 that of 16 zero bytes, so an
    // unset identity is not an empty text. Ids 4, 5, 8, 13 and -1 read as empty.
    const StringCase strings[] = {
        {1, ""},
        {2, ""},
        {3, ""},
        {4, ""},
        {5, ""},
        {6, kNoSelection},
        {7, kNoSelection},
        {8, ""},
        {9, std::string(48, 'A')},
        {10, std::string(22, 'A') + "=="},
        {11, std::string(48, 'A')},
        {12, std::string(22, 'A') + "=="},
        {13, ""},
        {-1, ""},
    };
    struct FloatCase {
        int32_t id;
        float expected;
    };
    const FloatCase floats[] = {{0, 1.0f}, {1, 1.0f}, {2, 0.0f}, {-1, 0.0f}};

    BirdSettings settings;
    for (const LongCase& c : longs)
        EXPECT_EQ(settings.GetLongValue(c.id), c.expected) << c.id;
    for (const StringCase& c : strings) {
        EXPECT_EQ(settings.GetStringValue(c.id), c.expected) << c.id;
    }
    for (const FloatCase& c : floats)
        EXPECT_EQ(settings.GetFloatValue(c.id), c.expected) << c.id;
    EXPECT_EQ(settings.Input().isOutput, 0);
    EXPECT_EQ(settings.Output().isOutput, 1);
}

// A new bird must already carry an identity of 32 uppercase hex digits in groups of 8, 4, 4, 4 and
// 12, and no two may be equal.
TEST(BirdSettingsTest, IdentitiesAreFreshGuidTexts) {
    Bird first;
    Bird second;
    for (Bird* bird : {&first, &second}) {
        const std::string identity = bird->GetStringValue(StringValueId::Identity);
        ASSERT_EQ(identity.size(), 36u) << identity;
        for (size_t i = 0; i < identity.size(); ++i) {
            // The hyphens follow 8, 12, 16 and 20 digits, which puts them at indexes 8, 13, 18 and
            // 23.
            if (i == 8 || i == 13 || i == 18 || i == 23) {
                EXPECT_EQ(identity[i], '-') << identity;
            } else {
                // isxdigit also accepts 'a' to 'f', so islower rejects those; decimal digits pass
                // both checks. The casts matter because these functions are undefined for negative
                // char values.
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(identity[i])) &&
                            !std::islower(static_cast<unsigned char>(identity[i])))
                    << identity;
            }
        }
        EXPECT_EQ(bird->Identity(), identity);
    }
    EXPECT_NE(first.Identity(), second.Identity());
    EXPECT_NE(NewBirdIdentity(), NewBirdIdentity());
}

// Each row sets one id and reads one back, which may be a different id when two ids share a field.
TEST(BirdSettingsTest, LongSetsStoreWhereTheTableSays) {
    struct Case {
        int32_t setId;
        int32_t value;
        int32_t getId;
        int32_t expected;
    };
    // Apart from -1 on id 20, each row that stores expects something other than the default, so a
    // lost write fails. For the 16-bit rows, 70000 keeps 70000 - 65536 = 4464, and -2 becomes
    // 0xFFFE, read as 65534. The rows for ids that do not store expect the default again.
    const Case cases[] = {
        {0, 9, 0, 9},
        {2, 12345, 2, 12345},
        {3, 60000, 3, 60000},
        {4, 3, 4, 3},
        {5, 2, 5, 2},
        {6, 0, 6, 0},
        {7, 50000, 7, 50000},
        {9, 0, 9, 0},
        {11, 1000000, 11, 1000000},
        {14, 32000, 14, 32000},
        {15, 6000, 15, 6000},
        {16, 2, 16, 2},
        {17, 5292000, 17, 5292000},
        {22, 1, 22, 1},
        {23, -10000, 23, -10000},
        // The two pairs share their fields.
        {12, 0, 28, 0},
        {28, 1, 12, 1},
        {13, -300, 29, -300},
        {29, -9000, 13, -9000},
        // 16-bit fields keep 16 bits and read zero-extended.
        {20, 3, 20, 3},
        {20, -1, 20, 65535},
        {20, 0x12345, 20, 0x2345},
        {21, 70000, 21, 70000 & 0xFFFF},
        {26, 7, 26, 7},
        {27, -2, 27, 65534},
        // Read-only and storeless IDs.
        {18, 7, 18, 0},
        {19, 7, 19, 0},
        {24, 7, 24, 0},
        {25, 7, 25, 0},
        {1, 5, 1, -1},
        {8, 1, 8, -1},
        {10, 1, 10, -1},
        {30, 4, 30, -1},
        {INT_MIN, 4, INT_MIN, -1},
    };
    for (const Case& c : cases) {
        BirdSettings settings;
        settings.SetLongValue(c.setId, c.value);
        EXPECT_EQ(settings.GetLongValue(c.getId), c.expected) << c.setId << " " << c.value;
    }
}

TEST(BirdSettingsTest, FloatSetsStoreIdsZeroAndOneOnly) {
    BirdSettings settings;
    // 12.5, 0.25 and 0 are exact in binary, so the float comparisons below need no tolerance.
    settings.SetFloatValue(FloatValueId::PeakGain, 12.5f);
    settings.SetFloatValue(FloatValueId::InputGain, 0.25f);
    settings.SetFloatValue(2, 7.0f);
    EXPECT_EQ(settings.GetFloatValue(0), 12.5f);
    EXPECT_EQ(settings.PeakGain(), 12.5f);
    EXPECT_EQ(settings.GetFloatValue(1), 0.25f);
    // Float id 1 and the gain of the input selection must be one field, just as id 0 and
    // PeakGain() are.
    EXPECT_EQ(settings.Input().gain, 0.25f);
    EXPECT_EQ(settings.GetFloatValue(2), 0.0f);
}

TEST(BirdSettingsTest, StringSetsReplaceTheirTextOnly) {
    // The length is given because a plain literal would end at the embedded NUL and leave only
    // "Ro".
    const std::string withNul("Ro\0bin", 6);
    struct Case {
        int32_t id;
        std::string text;
        std::string expected;
    };
    // Name keeps an embedded NUL, but OutputFilePath ends at the first one, so "ab\0cd" reads
    // "ab". The path also holds at most 511 characters: 600 are cut to 511, and exactly 511
    // survive whole. Ids 4 and 13 and both descriptions ignore the set and keep their defaults.
    const Case cases[] = {
        {StringValueId::Identity, "host-kept identity", "host-kept identity"},
        {StringValueId::TempPath, "/data/tmp", "/data/tmp"},
        {StringValueId::CompletedPath, "/data/done", "/data/done"},
        {StringValueId::Name, withNul, withNul},
        {StringValueId::MasterIdentity, "ABC", "ABC"},
        {StringValueId::OutputFilePath, "/sounds/call.wav", "/sounds/call.wav"},
        {StringValueId::OutputFilePath, std::string(600, 'p'), std::string(511, 'p')},
        {StringValueId::OutputFilePath, std::string(511, 'q'), std::string(511, 'q')},
        {StringValueId::OutputFilePath, std::string("ab\0cd", 5), "ab"},
        {4, "ignored", ""},
        {13, "ignored", ""},
        {StringValueId::InputDescription, "ignored", kNoSelection},
        {StringValueId::OutputDescription, "ignored", kNoSelection},
    };
    for (const Case& c : cases) {
        BirdSettings settings;
        const auto before = Snapshot(settings);
        settings.SetStringValue(c.id, c.text);
        EXPECT_EQ(settings.GetStringValue(c.id), c.expected) << c.id;
        const auto changed = Changed(before, Snapshot(settings));
        // An ignored set gives an empty list and passes; a stored one may change its own key and
        // nothing else.
        for (const std::string& key : changed) {
            EXPECT_EQ(key, "S" + std::to_string(c.id)) << "set of string " << c.id;
        }
    }
}

TEST(BirdSettingsTest, TheAccessorsForOtherThreadsSeeTheStoredValues) {
    BirdSettings settings;
    settings.SetStringValue(StringValueId::Name, "Wren");
    settings.SetStringValue(StringValueId::TempPath, "/t");
    settings.SetStringValue(StringValueId::CompletedPath, "/c");
    settings.SetStringValue(StringValueId::MasterIdentity, "M");
    settings.SetLongValue(LongValueId::Mode, BirdMode::Active | BirdMode::MonitorOnly);
    settings.SetLongValue(LongValueId::PeakThreshold, 1234);
    EXPECT_EQ(settings.Name(), "Wren");
    EXPECT_EQ(settings.TempPath(), "/t");
    EXPECT_EQ(settings.CompletedPath(), "/c");
    EXPECT_EQ(settings.MasterIdentity(), "M");
    EXPECT_TRUE(settings.HasMode(BirdMode::MonitorOnly));
    EXPECT_FALSE(settings.HasMode(BirdMode::Slave));
    EXPECT_EQ(settings.PeakThreshold(), 1234);
    // The direct write replaces the whole mode: the earlier Active and MonitorOnly flags must be
    // gone, as the exact comparison below shows.
    settings.WriteModeDirectly(BirdMode::Slave);
    settings.WriteHighPassFilterDirectly(0);
    EXPECT_EQ(settings.GetLongValue(LongValueId::Mode), BirdMode::Slave);
    EXPECT_EQ(settings.GetLongValue(LongValueId::HighPassFilter), 0);
}

TEST(BirdSettingsTest, ReadersOnOtherThreadsAlwaysGetOneWholeValue) {
    BirdSettings settings;
    // The two names differ in length and in every character, so a read that mixed them would equal
    // neither.
    const std::string nameA(300, 'a'), nameB(7, 'b');
    // Stored before the reader starts, so the reader never meets the default empty name. The
    // folder and the threshold are not preset, which is why the reader also accepts "" and 30000.
    settings.SetStringValue(StringValueId::Name, nameA);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    platform::Thread reader([&] {
        while (!stop.load()) {
            const std::string name = settings.Name();
            const std::string folder = settings.TempPath();
            if (name != nameA && name != nameB)
                ++torn;
            if (!folder.empty() && folder != "/x" && folder != "/longer/folder")
                ++torn;
            const int32_t threshold = settings.PeakThreshold();
            if (threshold != 30000 && threshold != 5 && threshold != 6)
                ++torn;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        settings.SetStringValue(StringValueId::Name, i % 2 ? nameA : nameB);
        settings.SetStringValue(StringValueId::TempPath, i % 2 ? "/x" : "/longer/folder");
        settings.SetLongValue(LongValueId::PeakThreshold, 5 + i % 2);
    }
    // The reader loops until it sees this flag, so it must be set before Join or Join would never
    // return. The join also has to come before the captured locals go out of scope.
    stop = true;
    reader.Join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
    // One leftover byte encodes to two characters and "==", two leftover bytes to three and "=".
    // The last row has an explicit length to keep its zero byte; FF FE 00 splits into the six-bit
    // values 63, 63, 56 and 0, giving "//4A".
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00?", 4), "//4APw=="},
    };
    for (const auto& [plain, encoded] : vectors) {
        const std::vector<uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(Encode(bytes), encoded) << plain;
        EXPECT_EQ(Base64Decode(encoded), bytes) << encoded;
    }
}

TEST(Base64Test, DecodingStopsAtPaddingOrAForeignCharacter) {
    // Whole bytes decoded before the stop are kept and leftover bits are dropped. "Zm" carries 12
    // bits, which yield 'f' and four spare bits; a lone "Z" has only six and yields nothing.
    // Characters after the stop are not read, even if they are valid.
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9v!Zm9v", "foo"},
        {"Zm=9v", "f"},
        {"Zm9vY", "foo"},
        {"Z", ""},
        {"*Zm9v", ""},
        {"Zm9v\nZm9v", "foo"},
        {std::string("Zm\0v", 4), "f"},
    };
    for (const auto& [text, plain] : cases) {
        EXPECT_EQ(Base64Decode(text), std::vector<uint8_t>(plain.begin(), plain.end())) << text;
    }
}

TEST(BirdSettingsTest, IdentityFieldsTravelAsBase64) {
    const std::vector<uint8_t> device = Counting(16, 3);
    const std::vector<uint8_t> module = Counting(36, 40);
    std::vector<uint8_t> longer = Counting(20, 9);
    const std::vector<uint8_t> firstSixteen(longer.begin(), longer.begin() + 16);
    struct Case {
        int32_t id;
        std::string text;
        std::string expected;
    };
    // A text that decodes to fewer bytes than the field needs leaves the field all zero, and one
    // that decodes to more is cut. In the row with '#', ten characters come before the stop; their
    // 60 bits make 7 bytes, short of 16. "not base64 at all!" stops at its first space after only
    // 2 bytes.
    const Case cases[] = {
        {StringValueId::InputDeviceId, Encode(device), Encode(device)},
        {StringValueId::OutputDeviceId, Encode(device), Encode(device)},
        {StringValueId::InputModuleId, Encode(module), Encode(module)},
        {StringValueId::OutputModuleId, Encode(module), Encode(module)},
        {StringValueId::InputDeviceId, "", Zeros64(16)},
        {StringValueId::InputDeviceId, Encode(Counting(15, 1)), Zeros64(16)},  // too short
        {StringValueId::InputDeviceId, Encode(longer), Encode(firstSixteen)},  // first 16 kept
        {StringValueId::InputDeviceId, Encode(device).substr(0, 10) + "#" + Encode(device),
         Zeros64(16)},  // foreign stop
        {StringValueId::InputModuleId, Encode(Counting(35, 2)), Zeros64(36)},
        {StringValueId::OutputModuleId, "not base64 at all!", Zeros64(36)},
    };
    for (const Case& c : cases) {
        // The 40 bytes stored first are enough for either field size, 16 or 36, so the field is
        // full before the text under test arrives.
        BirdSettings settings;
        // A previous value must be cleared, not half-overwritten, by a short text.
        settings.SetStringValue(c.id, Encode(Counting(40, 200)));
        settings.SetStringValue(c.id, c.text);
        EXPECT_EQ(settings.GetStringValue(c.id), c.expected) << c.id << " " << c.text;
    }
}

TEST(BirdSettingsTest, NoIdValueOrTextMakesTheStoreMisbehave) {
    const std::string texts[] = {
        "",
        std::string(100000, 'x'),
        std::string("\0\0\0", 3),
        "\x80\xff\xfe broken utf-8",
        "%s%n%x",
        "====",
        "../../etc/passwd",
    };
    // Takes in every string id from 0 to 13, their near neighbours and the extremes of int32_t.
    const int32_t ids[] = {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 100, INT_MAX};
    for (int32_t id : ids) {
        for (const std::string& text : texts) {
            BirdSettings settings;
            const auto before = Snapshot(settings);
            settings.SetStringValue(id, text);
            // Ids such as 100 or INT_MIN lie outside the snapshot, so for them any difference at
            // all counts as a stray write.
            for (const std::string& key : Changed(before, Snapshot(settings))) {
                EXPECT_EQ(key, "S" + std::to_string(id)) << "string " << id;
            }
        }
        BirdSettings settings;
        const auto before = Snapshot(settings);
        for (int32_t value : {INT_MIN, -1, INT_MAX})
            settings.SetLongValue(id, value);
        for (float value : {-1e30f, 1e30f})
            settings.SetFloatValue(id, value);
        const auto changed = Changed(before, Snapshot(settings));
        // Only ids outside 0 to 29 must leave everything unchanged. Inside that range some ids
        // store the value, so there the loop only checks that extreme values can be set and read
        // back at all.
        if (id < 0 || id > 29) {
            EXPECT_TRUE(changed.empty()) << "long/float " << id;
        }
    }
}

}  // namespace
}  // namespace warblex
