#include "platform/dispatch.h"

namespace platform {

HResult CheckArguments(const VarType* parameters, size_t parameterCount, uint16_t flags,
                       std::span<const Variant> arguments, Variant* converted,
                       uint32_t* argumentError) {
    // Every member is a method: a host may call it as a method or read it like a property
    // (as some scripting hosts do for a method without arguments), never assign to it.
    if ((flags & (invoke_flags::kPropertyPut | invoke_flags::kPropertyPutRef)) != 0 ||
        (flags & (invoke_flags::kMethod | invoke_flags::kPropertyGet)) == 0)
        return kMemberNotFound;
    if (arguments.size() != parameterCount)
        return kBadParameterCount;
    for (size_t i = 0; i < parameterCount; ++i) {
        const HResult changed = ChangeType(arguments[i], parameters[i], converted[i]);
        if (Failed(changed)) {
            if (argumentError != nullptr)
                *argumentError = static_cast<uint32_t>(i);
            return changed;
        }
    }
    return kOk;
}

}  // namespace platform
