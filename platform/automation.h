#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/com_result.h"

namespace platform {

// The value types of automation that the controls' methods use, with the numbers of the
// automation convention. Void is only a result type (a method that returns nothing).
enum class VarType : uint16_t {
    Empty = 0,
    Short = 2,   // 16-bit integer
    Long = 3,    // 32-bit integer
    Float = 4,   // 32-bit float
    Double = 5,  // 64-bit float
    String = 8,  // text (a BSTR, here an owned UTF-8 string)
    Void = 24,
};

// The type's name as type libraries print it: "short", "long", "float", "double", "BSTR",
// "void", "empty".
const char* VarTypeName(VarType type);

// One automation value. A string value owns its text: a method that answers a string hands the
// caller a new one.
class Variant {
  public:
    Variant() = default;  // empty
    static Variant Short(int16_t value) { return Variant(value); }
    static Variant Long(int32_t value) { return Variant(value); }
    static Variant Float(float value) { return Variant(value); }
    static Variant Double(double value) { return Variant(value); }
    static Variant String(std::string value) { return Variant(std::move(value)); }

    VarType type() const;
    bool IsEmpty() const { return type() == VarType::Empty; }

    // The value of a variant of that type (check type() first).
    int16_t AsShort() const { return std::get<int16_t>(value_); }
    int32_t AsLong() const { return std::get<int32_t>(value_); }
    float AsFloat() const { return std::get<float>(value_); }
    double AsDouble() const { return std::get<double>(value_); }
    const std::string& AsString() const { return std::get<std::string>(value_); }

    bool operator==(const Variant& other) const = default;

  private:
    template <typename T>
    explicit Variant(T value) : value_(std::move(value)) {}

    std::variant<std::monostate, int16_t, int32_t, float, double, std::string> value_;
};

// Converts `from` to `to` as the dispatch layer does for a method's argument:
// - a value of the type itself is copied;
// - numbers convert among short, long, float and double; a fraction going to an integer is
//   rounded to the nearest (halves to even, as automation does); a value outside the target's
//   range (or not a number, going to an integer) gives kOverflow;
// - anything else gives kTypeMismatch: text is not parsed into numbers nor numbers printed, and
//   an empty value is no argument at all.
// `out` is changed only on success.
HResult ChangeType(const Variant& from, VarType to, Variant& out);

}  // namespace platform
