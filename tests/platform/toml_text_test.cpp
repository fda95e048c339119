/*
 * Checks the step that readies TOML text for toml++: which texts it accepts, what values come out
 * afterwards, and which line and message a refusal carries. Accepted text goes through
 * PrepareTomlText and then toml::parse, and ParsedString folds both outcomes into one string. The
 * refusal and limit tests call PrepareTomlText directly, because they look at the error and not at
 * a value. The tests share no state, and most are tables of cases.
 */
#include "platform/toml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The string value of `key` after the text went through PrepareTomlText and toml++.
std::string ParsedString(const std::string& text, const char* key) {
    std::string prepared;
    platform::TomlTextError error;
    if (!platform::PrepareTomlText(text, prepared, error))
        return "refused: " + error.message;
    toml::parse_result parsed = toml::parse(prepared);
    if (!parsed)
        return "malformed";
    // Yields "missing" when the key is absent or holds no string. The result is a string of its
    // own, so it outlives the parsed table.
    return parsed.table()[key].value_or(std::string("missing"));
}

TEST(TomlTextTest, StringValuesSurviveTheAsciiRewrite) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The fourth quote in '''a'''' belongs to the value, giving a'. In the case after it, a
    // backslash at the line end swallows the newline and the three spaces before b.
    const Case cases[] = {
        {"k = \"M\u00f6we\"", "M\u00f6we"},
        {"k = 'M\u00f6we \\ \"x\"'", "M\u00f6we \\ \"x\""},
        {"k = '''\nline\u00e9\n'''", "line\u00e9\n"},
        {"k = '''a''''", "a'"},
        {"k = \"\"\"a\\\n   b\u00e9\"\"\"", "ab\u00e9"},
        {"k = \"\\u00e9\U0001F426\"", "\u00e9\U0001F426"},
        {"# gr\u00fc\u00df dich\nk = \"v\" # \u4e2d", "v"},
        {"\"k\u00e9\" = 1\nk = \"x\"", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsedString(c.text, "k"), c.expected) << c.text;
}

TEST(TomlTextTest, RefusesWhatTheLibraryCannotTakeWithTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* about;
    };
    // The byte ff cannot occur in UTF-8, and c3 needs a continuation byte but meets the closing
    // quote.
    const Case cases[] = {
        {"a = 1\nb = \u00e9\n", 2, "non-ASCII"},
        {"a = \"\xff\"\n", 1, "UTF-8"},
        {"a = \"\xc3\"\n", 1, "UTF-8"},
        {"\n\n[ \t\n", 3, "header"},
        {"[[\n", 1, "header"},
        {"x = [\n}\n", 2, "closing"},
        {"a = \"\\\u00e9\"", 1, "escape"},
    };
    for (const Case& c : cases) {
        std::string prepared;
        platform::TomlTextError error;
        EXPECT_FALSE(platform::PrepareTomlText(c.text, prepared, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.message.find(c.about), std::string::npos) << error.message;
    }
}

TEST(TomlTextTest, LimitsAreBoundsThatTheirOwnValueStillMeets) {
    // At most 64 bytes and three levels of nesting.
    const platform::TomlTextLimits limits{64, 3};
    struct Case {
        std::string text;
        bool accepted;
        int line;  // of the refusal
        const char* about;
    };
    const Case cases[] = {
        {"k = [[[1]]]\n", true, 0, ""},
        {"k = [[{a = [1]}]]\n", false, 1, "deeper than 3"},
        {"\nk = [\n[\n[\n[1]]]]\n", false, 5, "deeper than 3"},
        {"[[t]]\nk = [[1], [2], [[3]]]\n", true, 0, ""},      // siblings do not add up
        {"k = \"[[[[[[\" # {{{{{{\n", true, 0, ""},           // brackets in strings and comments
        {"k = '" + std::string(58, 'x') + "'", true, 0, ""},  // 64 bytes
        {"k = '" + std::string(59, 'x') + "'", false, 1, "larger than 64 bytes"},
        {std::string(64, '\n') + "k", false, 65, "larger than 64 bytes"},
    };
    for (const Case& c : cases) {
        std::string prepared;
        platform::TomlTextError error;
        EXPECT_EQ(platform::PrepareTomlText(c.text, prepared, error, limits), c.accepted) << c.text;
        if (c.accepted)
            continue;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.message.find(c.about), std::string::npos) << error.message;
    }
    // Without limits, and with the limits of zero, the same texts pass.
    std::string prepared;
    platform::TomlTextError error;
    const std::string deep = "k = " + std::string(100, '[') + std::string(100, ']');
    EXPECT_TRUE(platform::PrepareTomlText(deep, prepared, error));
    EXPECT_TRUE(platform::PrepareTomlText(deep, prepared, error, platform::TomlTextLimits{}));
    EXPECT_FALSE(platform::PrepareTomlText(deep, prepared, error, platform::kHandEditedTomlLimits));
}

// Either a refusal or a parse error will do here; a value or "missing" would mean that the bad
// text was accepted.
TEST(TomlTextTest, InputThatBrokeTheLibrarysAssumptionsIsReportedAsMalformed) {
    for (const char* text : {"Jn=2--------* 2 =n", "a = [1,\n2,,]", "x = \"\\\n\u00a0\""}) {
        const std::string result = ParsedString(text, "k");
        EXPECT_TRUE(result == "malformed" || result.starts_with("refused")) << text << result;
    }
}

}  // namespace
