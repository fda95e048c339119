/*
 * Names the automation types and converts values between them. ChangeType copies a value that
 * already has the wanted type, turns away whatever is not a number, and carries the rest through a
 * double into the target. Each range check comes before the assignment to the result, which is why
 * a refused value leaves it untouched.
 */
#include "platform/automation.h"

#include <cmath>
#include <limits>

namespace platform {
namespace {

bool IsNumber(VarType type) {
    return type == VarType::Short || type == VarType::Long || type == VarType::Float ||
           type == VarType::Double;
}

double NumberOf(const Variant& value) {
    switch (value.type()) {
        case VarType::Short:
            return value.AsShort();
        case VarType::Long:
            return value.AsLong();
        case VarType::Float:
            return value.AsFloat();
        // Only a Double may get here: callers check IsNumber first, as AsDouble throws for any
        // other content.
        default:
            return value.AsDouble();
    }
}

// Rounds to an integer of [low, high]; false when the value does not fit.
template <typename Int>
bool ToInteger(double value, Int& out) {
    // NaN compares false with both bounds, so it would pass the range check below and reach an
    // undefined cast.
    if (std::isnan(value))
        return false;
    const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
    // The check follows the rounding: for a short, 32767.4 becomes 32767 and fits, while 32767.5
    // becomes 32768 and is refused.
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        return false;
    out = static_cast<Int>(rounded);
    return true;
}

}  // namespace

const char* VarTypeName(VarType type) {
    switch (type) {
        case VarType::Empty:
            return "empty";
        case VarType::Short:
            return "short";
        case VarType::Long:
            return "long";
        case VarType::Float:
            return "float";
        case VarType::Double:
            return "double";
        case VarType::String:
            return "BSTR";
        case VarType::Void:
            return "void";
    }
    return "?";
}

VarType Variant::type() const {
    // The indices follow the order of the alternatives in value_; reordering those means changing
    // these cases too.
    switch (value_.index()) {
        case 1:
            return VarType::Short;
        case 2:
            return VarType::Long;
        case 3:
            return VarType::Float;
        case 4:
            return VarType::Double;
        case 5:
            return VarType::String;
        default:
            return VarType::Empty;
    }
}

HResult ChangeType(const Variant& from, VarType to, Variant& out) {
    if (from.type() == to && to != VarType::Empty) {
        out = from;
        return kOk;
    }
    // Empty to Empty also ends here, since the copy above leaves it out.
    if (!IsNumber(from.type()) || !IsNumber(to))
        return kTypeMismatch;
    // A double holds every short, long and float exactly, so this step loses nothing.
    const double value = NumberOf(from);
    switch (to) {
        case VarType::Short: {
            int16_t number = 0;
            if (!ToInteger(value, number))
                return kOverflow;
            out = Variant::Short(number);
            return kOk;
        }
        case VarType::Long: {
            int32_t number = 0;
            if (!ToInteger(value, number))
                return kOverflow;
            out = Variant::Long(number);
            return kOk;
        }
        case VarType::Float:
            // Infinities and NaN pass on to the float; only finite values beyond its range, such
            // as 1e39, overflow.
            if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
                return kOverflow;
            out = Variant::Float(static_cast<float>(value));
            return kOk;
        default:
            out = Variant::Double(value);
            return kOk;
    }
}

}  // namespace platform
