/*
 * Rewrites TOML text into ASCII with the same values, or refuses it with a line and a message. A
 * state machine goes over the text once: it copies code, turns non-ASCII characters in strings
 * into escapes and literal strings into basic ones, and replaces such characters in comments. On
 * the way it checks bracket nesting and table headers without a key, while other syntax errors
 * pass through for the TOML library to report. Line ends are copied one for one, so line numbers
 * in the result match the source.
 */
#include "platform/toml_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {
namespace {

// Decodes the UTF-8 sequence at text[i]; its length in `length`, 0 when it is invalid.
char32_t DecodeUtf8(std::string_view text, size_t i, size_t& length) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the end
    // of the text is refused.
    const auto byte = [&](size_t k) -> unsigned {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
    };
    const unsigned b0 = byte(i);
    size_t count = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        count = 2, code = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        count = 3, code = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        count = 4, code = b0 & 0x07, minimum = 0x10000;
    } else {
        length = 0;
        return 0;
    }
    for (size_t k = 1; k < count; ++k) {
        const unsigned b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            length = 0;
            return 0;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29 =
        // 0xE9.
        code = (code << 6) | (b & 0x3F);
    }
    // `minimum` rejects overlong forms such as C0 80 for 0. Surrogates and codes above 0x10FFFF
    // are not valid in UTF-8 either.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        length = 0;
        return 0;
    }
    length = count;
    return code;
}

void AppendEscape(std::string& out, char32_t code) {
    char escape[16];
    if (code <= 0xFFFF) {
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code));
    } else {
        std::snprintf(escape, sizeof escape, "\\U%08X", static_cast<unsigned>(code));
    }
    out += escape;
}

bool IsKeyStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '"' || c == '\'';
}

class Preparer {
  public:
    Preparer(std::string_view text, std::string& out, TomlTextError& error,
             const TomlTextLimits& limits)
        : text_(text), out_(out), error_(error), limits_(limits) {}

    bool Run() {
        // Clearing comes first, so the input must not be a view of the output string. After a
        // failure the output holds only the part done so far.
        out_.clear();
        if (limits_.maxBytes != 0 && text_.size() > limits_.maxBytes)
            return TooLarge();
        out_.reserve(text_.size() + text_.size() / 8);
        // Each step either moves `i_` forward or fails, so the loop ends.
        while (i_ < text_.size()) {
            if (!Step())
                return false;
        }
        return true;
    }

  private:
    enum class In { Code, Comment, Basic, Literal, MultiBasic, MultiLiteral };

    char At(size_t k) const { return k < text_.size() ? text_[k] : '\0'; }
    bool Starts(const char* what) const { return text_.substr(i_).starts_with(what); }

    bool Fail(const char* message) {
        error_.line = line_;
        error_.message = message;
        return false;
    }

    // Names the line that holds the first byte beyond the bound, without reading further.
    bool TooLarge() {
        const std::string_view within = text_.substr(0, limits_.maxBytes);
        error_.line = 1 + static_cast<int>(std::count(within.begin(), within.end(), '\n'));
        error_.message = "the text is larger than " + std::to_string(limits_.maxBytes) + " bytes";
        return false;
    }

    bool Step() {
        const char c = text_[i_];
        if (c == '\n') {
            ++line_;
            // A single-line string that runs on is the library's own error to report.
            if (in_ == In::Comment || in_ == In::Basic || in_ == In::Literal)
                in_ = In::Code;
            // Stays false inside a multi-line string, where a "[" after the line end is text and
            // not a header.
            lineStart_ = in_ == In::Code;
            out_ += c;
            ++i_;
            return true;
        }
        if (static_cast<unsigned char>(c) >= 0x80)
            return NonAscii();
        switch (in_) {
            case In::Code:
                return Code(c);
            case In::Comment:
                break;
            case In::Basic:
            case In::MultiBasic:
                return Basic(c);
            case In::Literal:
                if (c == '\'') {
                    // Closes the basic string that Code opened in place of the literal one.
                    out_ += '"';
                    in_ = In::Code;
                    ++i_;
                    return true;
                }
                return LiteralCharacter(c);
            case In::MultiLiteral:
                if (Starts("'''")) {
                    // Up to two quotes right before the closing ones belong to the string.
                    size_t quotes = 3;
                    while (quotes < 5 && At(i_ + quotes) == '\'')
                        ++quotes;
                    for (size_t k = 3; k < quotes; ++k)
                        out_ += '\'';
                    out_ += "\"\"\"";
                    i_ += quotes;
                    in_ = In::Code;
                    return true;
                }
                return LiteralCharacter(c);
        }
        out_ += c;
        ++i_;
        return true;
    }

    bool NonAscii() {
        size_t length = 0;
        const char32_t code = DecodeUtf8(text_, i_, length);
        if (length == 0)
            return Fail("the text is not valid UTF-8");
        switch (in_) {
            case In::Code:
                return Fail("non-ASCII characters belong in strings and comments only");
            case In::Comment:
                // One mark stands for the whole character. The sequence was decoded first, so
                // invalid UTF-8 fails in a comment too.
                out_ += '?';
                break;
            default:
                // The escape works for literal strings as well, because they are written out as
                // basic ones.
                AppendEscape(out_, code);
                break;
        }
        i_ += length;
        return true;
    }

    bool Code(char c) {
        if (c == '#') {
            in_ = In::Comment;
        } else if (c == '"') {
            in_ = Starts("\"\"\"") ? In::MultiBasic : In::Basic;
            if (in_ == In::MultiBasic) {
                // Two of the quotes are copied here and the third at the end of this method.
                out_ += "\"\"";
                i_ += 2;
            }
        } else if (c == '\'') {
            // Literal strings become basic strings, so that their characters can be escaped.
            if (Starts("'''")) {
                in_ = In::MultiLiteral;
                out_ += "\"\"\"";
                i_ += 3;
            } else {
                in_ = In::Literal;
                out_ += '"';
                ++i_;
            }
            lineStart_ = false;
            return true;
        } else if (c == '[' && lineStart_ && !HeaderHasKey()) {
            return Fail("a table header needs a key after \"[\"");
        }
        if (c == '[' || c == '{') {
            // A bound of 0 means none. Table headers come through here too, so "[[a]]" takes two
            // levels until it is closed.
            if (limits_.maxNesting != 0 && brackets_.size() >= limits_.maxNesting) {
                error_.line = line_;
                error_.message = "arrays and inline tables nest deeper than " +
                                 std::to_string(limits_.maxNesting) + " levels";
                return false;
            }
            // The opening characters are kept as a stack, so that a "[" closed by "}" is refused.
            brackets_.push_back(c);
        } else if (c == ']' || c == '}') {
            if (brackets_.empty() || brackets_.back() != (c == ']' ? '[' : '{')) {
                return Fail("a closing bracket without its opening one");
            }
            brackets_.pop_back();
        }
        // Spaces and tabs keep the start of the line, so an indented header is still checked.
        if (c != ' ' && c != '\t')
            lineStart_ = false;
        out_ += c;
        ++i_;
        return true;
    }

    // At a "[" that starts a line outside any array: whether a key follows "[" or "[[".
    bool HeaderHasKey() const {
        if (!brackets_.empty())
            return true;  // a line of a multi-line array
        size_t j = i_ + 1;
        const bool arrayOfTables = At(j) == '[';
        if (arrayOfTables)
            ++j;
        while (At(j) == ' ' || At(j) == '\t')
            ++j;
        // "[ ]" and "[[]]" answer false. A text that ends right here answers true and is left to
        // the library.
        return j >= text_.size() || IsKeyStart(At(j));
    }

    bool Basic(char c) {
        if (c == '\\') {
            // An escape is copied whole; a line-ending backslash goes on in the next step.
            out_ += c;
            ++i_;
            if (i_ < text_.size() && static_cast<unsigned char>(text_[i_]) >= 0x80) {
                return Fail("an escape sequence needs an ASCII character after \"\\\"");
            }
            // Copying the next character here keeps an escaped quote from closing the string. A
            // line end is left to Step, which counts it.
            if (i_ < text_.size() && text_[i_] != '\n') {
                out_ += text_[i_];
                ++i_;
            }
            return true;
        }
        if (c == '"' && in_ == In::Basic) {
            in_ = In::Code;
        } else if (c == '"' && Starts("\"\"\"")) {
            // Three to five quotes in a row close the string; of five, the first two are its
            // content.
            size_t quotes = 3;
            while (quotes < 5 && At(i_ + quotes) == '"')
                ++quotes;
            out_.append(quotes, '"');
            i_ += quotes;
            in_ = In::Code;
            return true;
        }
        out_ += c;
        ++i_;
        return true;
    }

    bool LiteralCharacter(char c) {
        // Both characters are plain in a literal string but special in a basic one: 'C:\dir'
        // becomes "C:\\dir".
        if (c == '\\' || c == '"')
            out_ += '\\';
        out_ += c;
        ++i_;
        return true;
    }

    std::string_view text_;
    std::string& out_;
    TomlTextError& error_;
    const TomlTextLimits limits_;
    size_t i_ = 0;
    int line_ = 1;
    In in_ = In::Code;
    bool lineStart_ = true;
    std::string brackets_;
};

}  // namespace

bool PrepareTomlText(std::string_view text, std::string& prepared, TomlTextError& error) {
    return Preparer(text, prepared, error, TomlTextLimits{}).Run();
}

bool PrepareTomlText(std::string_view text, std::string& prepared, TomlTextError& error,
                     const TomlTextLimits& limits) {
    return Preparer(text, prepared, error, limits).Run();
}

}  // namespace platform
