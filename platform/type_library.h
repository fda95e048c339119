#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/automation.h"
#include "platform/guid.h"

namespace platform {

// A type library as data: the description of a module's dispatch interfaces, event interfaces
// and creatable classes that a host reads to learn what it can call. The module keeps it as
// constant data, registers it (com_registration.h) and answers it to a host that loads it by
// GUID and version from the registry.

using DispId = int32_t;

enum class TypeKind : uint8_t {
    Dispatch = 4,  // a dispatch interface
    CoClass = 5,   // a creatable class
};

// Flags of a type description (the values of the type library convention).
namespace type_flags {
inline constexpr uint32_t kCanCreate = 0x2;
inline constexpr uint32_t kHidden = 0x10;
inline constexpr uint32_t kControl = 0x20;
inline constexpr uint32_t kDispatchable = 0x1000;
}  // namespace type_flags

// Flags of an interface that a class lists.
namespace implemented_flags {
inline constexpr uint32_t kDefault = 0x1;
inline constexpr uint32_t kSource = 0x2;
}  // namespace implemented_flags

struct ParameterDescription {
    const char* name;
    VarType type;
};

// A method of a dispatch interface (the controls have no properties).
struct FunctionDescription {
    const char* name;
    DispId dispId;
    VarType result;  // Void for none
    std::span<const ParameterDescription> parameters;
};

struct ImplementedInterface {
    Guid iid;
    uint32_t flags;
};

struct TypeDescription {
    TypeKind kind;
    const char* name;
    Guid guid;
    uint32_t flags;
    const char* helpString;
    std::span<const FunctionDescription> functions;     // dispatch interfaces
    std::span<const ImplementedInterface> implemented;  // classes
};

struct TypeLibrary {
    const char* name;
    Guid libid;
    uint16_t majorVersion;
    uint16_t minorVersion;
    uint32_t locale;
    const char* helpString;
    const char* helpFile;
    std::span<const TypeDescription> types;
};

// Lookups; null when there is no such entry. Names compare without regard to ASCII case, as
// automation names do.
const TypeDescription* FindType(const TypeLibrary& library, const Guid& guid);
const TypeDescription* FindTypeByName(const TypeLibrary& library, std::string_view name);
const FunctionDescription* FindFunction(const TypeDescription& type, DispId dispId);
const FunctionDescription* FindFunctionByName(const TypeDescription& type, std::string_view name);
// The interface a class lists with exactly `flags` (kDefault: its dispatch interface;
// kDefault | kSource: its event interface).
const TypeDescription* ImplementedWith(const TypeLibrary& library, const TypeDescription& coclass,
                                       uint32_t flags);

// A method's signature as a type library viewer prints it: "long GetLongValue(long nID)".
std::string FunctionSignature(const FunctionDescription& function);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
