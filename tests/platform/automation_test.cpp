// Automation values and the conversions the dispatch layer applies to arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "platform/automation.h"
#include "platform/com_result.h"
#include "platform/guid.h"

namespace platform {
namespace {

// One table row for the test below; rows that expect a failure leave `expected` as an empty
// Variant, which is not compared.
struct Conversion {
    Variant from;
    VarType to;
    HResult result;
    Variant expected;  // when the conversion succeeds
};

TEST(ChangeTypeTest, ConvertsNumbersWithinRangeAndRefusesEverythingElse) {
    // The rows pin the edges of each range: 32767 still fits a Short and 32768 does not, and
    // 2147483648.0 is one above the largest Long. Fractions are rounded before they are stored, so
    // 1.4 gives 1. NaN counts as an overflow, not as a type mismatch. Text is not parsed, so "12"
    // does not become a Long, and an empty Variant converts to nothing, not even to Empty.
    const Conversion table[] = {
        {Variant::Long(7), VarType::Long, kOk, Variant::Long(7)},
        {Variant::String("x"), VarType::String, kOk, Variant::String("x")},
        {Variant::Short(-3), VarType::Long, kOk, Variant::Long(-3)},
        {Variant::Long(32767), VarType::Short, kOk, Variant::Short(32767)},
        {Variant::Long(32768), VarType::Short, kOverflow, {}},
        {Variant::Long(-32769), VarType::Short, kOverflow, {}},
        {Variant::Double(2.5), VarType::Long, kOk, Variant::Long(2)},  // halves to even
        {Variant::Double(3.5), VarType::Long, kOk, Variant::Long(4)},
        {Variant::Double(-2.5), VarType::Long, kOk, Variant::Long(-2)},
        {Variant::Float(1.4f), VarType::Short, kOk, Variant::Short(1)},
        {Variant::Double(2147483647.0), VarType::Long, kOk, Variant::Long(2147483647)},
        {Variant::Double(2147483648.0), VarType::Long, kOverflow, {}},
        {Variant::Double(std::nan("")), VarType::Long, kOverflow, {}},
        {Variant::Long(5), VarType::Float, kOk, Variant::Float(5.0f)},
        {Variant::Double(0.25), VarType::Float, kOk, Variant::Float(0.25f)},
        {Variant::Double(1e300), VarType::Float, kOverflow, {}},
        {Variant::Float(0.5f), VarType::Double, kOk, Variant::Double(0.5)},
        {Variant::String("12"), VarType::Long, kTypeMismatch, {}},
        {Variant::Long(12), VarType::String, kTypeMismatch, {}},
        {Variant(), VarType::Long, kTypeMismatch, {}},
        {Variant(), VarType::String, kTypeMismatch, {}},
        {Variant(), VarType::Empty, kTypeMismatch, {}},
        {Variant::Long(1), VarType::Void, kTypeMismatch, {}},
    };
    for (const Conversion& row : table) {
        SCOPED_TRACE(std::string(VarTypeName(row.from.type())) + " to " + VarTypeName(row.to));
        // No row expects -99, so this start value shows both a success that stores nothing and a
        // failure that changes the output.
        Variant out = Variant::Long(-99);
        EXPECT_EQ(ChangeType(row.from, row.to, out), row.result) << ResultText(row.result);
        EXPECT_EQ(out, row.result == kOk ? row.expected : Variant::Long(-99));
    }
}

TEST(ResultTextTest, EveryCodeHasItsOwnText) {
    // insert() answers false in `second` for a name already in the set, which is how two codes
    // sharing one name are found.
    std::set<std::string> names;
    for (size_t i = 0; i < kAllResultCount; ++i) {
        const ResultDescription* description = DescribeResult(kAllResults[i]);
        // ASSERT, because the next line reads through the pointer.
        ASSERT_NE(description, nullptr) << ResultText(kAllResults[i]);
        EXPECT_TRUE(names.insert(description->name).second) << description->name;
    }
    EXPECT_EQ(ResultText(kSelfRegClass),
              "0x80040201 SELFREG_E_CLASS: the classes could not be (un)registered");
    EXPECT_EQ(ResultText(static_cast<HResult>(0x80041234)), "0x80041234 unknown result");
}

TEST(GuidTextTest, ReadsTheTextFormWithOrWithoutBracesAndNothingElse) {
    // The bytes stand in the order of the text: the first byte, 0x6B, is the first pair of digits,
    // with no byte swapping in the leading groups.
    const Guid expected = {0x6B, 0x0C, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                           0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    struct Row {
        const char* text;
        bool valid;
    };
    // The refused rows have 31 digits, 33 digits, a wrong separator, a digit beyond F, a brace
    // left open, and no text.
    const Row table[] = {
        {"6B0C1122-3344-5566-7788-99AABBCCDDEE", true},
        {"{6b0c1122-3344-5566-7788-99aabbccddee}", true},
        {"6B0C1122-3344-5566-7788-99AABBCCDDE", false},
        {"6B0C1122-3344-5566-7788-99AABBCCDDEEF", false},
        {"6B0C1122+3344-5566-7788-99AABBCCDDEE", false},
        {"6B0C1122-3344-5566-7788-99AABBCCDDEG", false},
        {"{6B0C1122-3344-5566-7788-99AABBCCDDEE", false},
        {"", false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.text);
        const std::optional<Guid> guid = GuidFromText(row.text);
        EXPECT_EQ(guid.has_value(), row.valid);
        if (guid) {
            EXPECT_EQ(*guid, expected);
        }
    }
    EXPECT_EQ(GuidKeyText(expected), "{6B0C1122-3344-5566-7788-99AABBCCDDEE}");
    const Guid fresh = NewGuid();
    // The optional equals `fresh` only when it holds a value, so a failed parse fails here too.
    EXPECT_EQ(GuidFromText(GuidText(fresh)), fresh);
}

}  // namespace
}  // namespace platform
