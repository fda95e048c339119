/*
 * Parses one JSON text into a tree of JsonValue by recursive descent. ParseJson clears the result
 * and hands the text to a parser whose methods share one read position: Value looks at the next
 * character, picks the kind and calls itself for members and items. Failure is reported as false
 * all the way up, without backtracking, so the result may then be partly filled and should not be
 * used.
 */
#include "json_value.h"

#include <cctype>
#include <cstdlib>

namespace hosttest {
namespace {

class JsonParser {
  public:
    // Keeps a view and no copy, so the text must outlive the parser.
    explicit JsonParser(std::string_view text) : text_(text) {}

    bool ParseWhole(JsonValue& value) {
        if (!Value(value))
            return false;
        SkipSpace();
        // Anything but white space after the value is an error, so "1 2" fails.
        return pos_ == text_.size();
    }

  private:
    void SkipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    // Skips white space even when the character does not match; otherwise the position stays.
    bool Eat(char c) {
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Word(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }
    // Appends to `out`, so callers pass an empty string.
    bool String(std::string& out) {
        if (!Eat('"'))
            return false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"')
                return true;
            // The cast keeps UTF-8 bytes of 0x80 and above from counting as negative; they pass
            // through unchanged.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size())
                return false;
            const char e = text_[pos_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    if (pos_ + 4 > text_.size())
                        return false;
                    const long code =
                        std::strtol(std::string(text_.substr(pos_, 4)).c_str(), nullptr, 16);
                    pos_ += 4;
                    if (code >= 0x80)
                        return false;  // the host escapes only control characters
                    out += static_cast<char>(code);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    bool Value(JsonValue& value) {
        SkipSpace();
        if (pos_ >= text_.size())
            return false;
        const char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            value.kind = JsonValue::Kind::Object;
            if (Eat('}'))
                return true;
            // A comma always asks for another member, so a trailing comma fails.
            do {
                std::string key;
                JsonValue member;
                SkipSpace();
                if (!String(key) || !Eat(':') || !Value(member))
                    return false;
                // A repeated key keeps its last value.
                value.members[key] = std::move(member);
            } while (Eat(','));
            return Eat('}');
        }
        if (c == '[') {
            ++pos_;
            value.kind = JsonValue::Kind::Array;
            if (Eat(']'))
                return true;
            do {
                JsonValue item;
                if (!Value(item))
                    return false;
                value.items.push_back(std::move(item));
            } while (Eat(','));
            return Eat(']');
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            return String(value.text);
        }
        if (Word("true") || Word("false")) {
            value.kind = JsonValue::Kind::Bool;
            // Both words end in "e"; the letter before it decides, "u" in true and "s" in false.
            value.boolean = text_[pos_ - 1] == 'e' && text_[pos_ - 2] == 'u';
            return true;
        }
        // Kind is Null by default, so nothing needs setting.
        if (Word("null"))
            return true;
        // strtod needs a terminating zero, which a view does not promise, hence the copy.
        const std::string rest(text_.substr(pos_));
        char* end = nullptr;
        value.number = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str())
            return false;
        value.kind = JsonValue::Kind::Number;
        pos_ += static_cast<size_t>(end - rest.c_str());
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

bool ParseJson(std::string_view text, JsonValue& value) {
    // Removes members and items left from an earlier parse into the same value.
    value = JsonValue{};
    return JsonParser(text).ParseWhole(value);
}

}  // namespace hosttest
