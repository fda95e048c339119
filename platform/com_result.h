#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Result codes of the object layer (the COM convention): 0 and other non-negative values are
// success, a set high bit is a failure with its facility in bits 16 to 26.
using HResult = int32_t;

constexpr bool Succeeded(HResult result) {
    return result >= 0;
}
constexpr bool Failed(HResult result) {
    return result < 0;
}

namespace result_detail {
constexpr HResult Code(uint32_t bits) {
    return static_cast<HResult>(bits);
}
}  // namespace result_detail

inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;
inline constexpr HResult kNotImplemented = result_detail::Code(0x80004001);   // E_NOTIMPL
inline constexpr HResult kNoInterface = result_detail::Code(0x80004002);      // E_NOINTERFACE
inline constexpr HResult kPointer = result_detail::Code(0x80004003);          // E_POINTER
inline constexpr HResult kUnexpected = result_detail::Code(0x8000FFFF);       // E_UNEXPECTED
inline constexpr HResult kFail = result_detail::Code(0x80004005);             // E_FAIL
inline constexpr HResult kInvalidArgument = result_detail::Code(0x80070057);  // E_INVALIDARG
inline constexpr HResult kOutOfMemory = result_detail::Code(0x8007000E);      // E_OUTOFMEMORY
inline constexpr HResult kAccessDenied = result_detail::Code(0x80070005);     // E_ACCESSDENIED
inline constexpr HResult kWrongThread = result_detail::Code(0x8001010E);      // RPC_E_WRONG_THREAD
inline constexpr HResult kNoAggregation = result_detail::Code(0x80040110);  // CLASS_E_NOAGGREGATION
inline constexpr HResult kClassNotAvailable =
    result_detail::Code(0x80040111);  // CLASS_E_CLASSNOTAVAILABLE
inline constexpr HResult kClassNotRegistered =
    result_detail::Code(0x80040154);                                         // REGDB_E_CLASSNOTREG
inline constexpr HResult kInvalidProgId = result_detail::Code(0x800401F3);   // CO_E_CLASSSTRING
inline constexpr HResult kModuleNotFound = result_detail::Code(0x8007007E);  // ERROR_MOD_NOT_FOUND
inline constexpr HResult kProcNotFound = result_detail::Code(0x8007007F);    // ERROR_PROC_NOT_FOUND
inline constexpr HResult kUnknownName = result_detail::Code(0x80020006);     // DISP_E_UNKNOWNNAME
inline constexpr HResult kMemberNotFound =
    result_detail::Code(0x80020003);                                       // DISP_E_MEMBERNOTFOUND
inline constexpr HResult kTypeMismatch = result_detail::Code(0x80020005);  // DISP_E_TYPEMISMATCH
inline constexpr HResult kNoNamedArguments = result_detail::Code(0x80020007);  // DISP_E_NONAMEDARGS
inline constexpr HResult kBadVarType = result_detail::Code(0x80020008);        // DISP_E_BADVARTYPE
inline constexpr HResult kOverflow = result_detail::Code(0x8002000A);          // DISP_E_OVERFLOW
inline constexpr HResult kBadParameterCount =
    result_detail::Code(0x8002000E);  // DISP_E_BADPARAMCOUNT
inline constexpr HResult kLibraryNotRegistered =
    result_detail::Code(0x8002801D);  // TYPE_E_LIBNOTREGISTERED
inline constexpr HResult kRegistryAccess =
    result_detail::Code(0x8002801C);  // TYPE_E_REGISTRYACCESS
inline constexpr HResult kSelfRegTypeLibrary =
    result_detail::Code(0x80040200);                                       // SELFREG_E_TYPELIB
inline constexpr HResult kSelfRegClass = result_detail::Code(0x80040201);  // SELFREG_E_CLASS

// The code's name and what it means, e.g. "0x80040201 SELFREG_E_CLASS: the classes could not be
// registered"; for a code without a text, its number and "unknown result".
std::string ResultText(HResult result);

// The name and meaning of a known code, or null.
struct ResultDescription {
    HResult code;
    const char* name;
    const char* meaning;
};
const ResultDescription* DescribeResult(HResult result);

// Every code declared above, in declaration order (for the check that each has its text).
extern const HResult kAllResults[];
extern const size_t kAllResultCount;

}  // namespace platform
