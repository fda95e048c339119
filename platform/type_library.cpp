/*
 * Answers lookups in a type library by scanning its tables from front to back, so the first match
 * wins when entries repeat. Results point into the caller's tables and live only as long as that
 * data. Name lookups share one case-folding comparison, and the interfaces a class lists are
 * resolved by GUID within the same library.
 */
#include "platform/type_library.h"

#include <cctype>

namespace platform {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, which a plain char above 127
        // can become.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

const TypeDescription* FindType(const TypeLibrary& library, const Guid& guid) {
    for (const TypeDescription& type : library.types) {
        if (type.guid == guid)
            return &type;
    }
    return nullptr;
}

const TypeDescription* FindTypeByName(const TypeLibrary& library, std::string_view name) {
    for (const TypeDescription& type : library.types) {
        if (EqualsIgnoringCase(type.name, name))
            return &type;
    }
    return nullptr;
}

const FunctionDescription* FindFunction(const TypeDescription& type, DispId dispId) {
    for (const FunctionDescription& function : type.functions) {
        if (function.dispId == dispId)
            return &function;
    }
    return nullptr;
}

const FunctionDescription* FindFunctionByName(const TypeDescription& type, std::string_view name) {
    for (const FunctionDescription& function : type.functions) {
        if (EqualsIgnoringCase(function.name, name))
            return &function;
    }
    return nullptr;
}

const TypeDescription* ImplementedWith(const TypeLibrary& library, const TypeDescription& coclass,
                                       uint32_t flags) {
    for (const ImplementedInterface& implemented : coclass.implemented) {
        // Equality, not a bit test: asking for kDefault (1) skips an entry flagged kDefault |
        // kSource (3). The result is still null when the library has no type with that iid.
        if (implemented.flags == flags)
            return FindType(library, implemented.iid);
    }
    return nullptr;
}

std::string FunctionSignature(const FunctionDescription& function) {
    std::string text = std::string(VarTypeName(function.result)) + " " + function.name + "(";
    for (size_t i = 0; i < function.parameters.size(); ++i) {
        // The separator precedes each parameter but the first, so an empty list ends in "()".
        if (i > 0)
            text += ", ";
        text += std::string(VarTypeName(function.parameters[i].type)) + " " +
                function.parameters[i].name;
    }
    return text + ")";
}

}  // namespace platform
