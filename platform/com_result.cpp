/*
 * Turns result codes into names and readable text for messages. One table pairs codes with their
 * texts, and a second array lists the bare codes so that the two can be compared. Lookup scans the
 * first table, and the formatting function builds on that lookup, adding the number in front. All
 * the data is constant, so the calls share no changing state.
 */
#include "platform/com_result.h"

#include <cstdio>
#include <iterator>

namespace platform {
namespace {

// Lookup goes by the code field, so the order of rows does not affect it. A new code needs a row
// here and an entry in kAllResults.
const ResultDescription kDescriptions[] = {
    {kOk, "S_OK", "success"},
    {kFalse, "S_FALSE", "success, nothing done"},
    {kNotImplemented, "E_NOTIMPL", "not implemented"},
    {kNoInterface, "E_NOINTERFACE", "the object offers no such interface"},
    {kPointer, "E_POINTER", "a required pointer is null"},
    {kUnexpected, "E_UNEXPECTED", "the call does not apply in the object's state"},
    {kFail, "E_FAIL", "unspecified failure"},
    {kInvalidArgument, "E_INVALIDARG", "an argument is not valid"},
    {kOutOfMemory, "E_OUTOFMEMORY", "out of memory"},
    {kAccessDenied, "E_ACCESSDENIED", "access denied"},
    {kWrongThread, "RPC_E_WRONG_THREAD", "the object belongs to another thread"},
    {kNoAggregation, "CLASS_E_NOAGGREGATION", "the class cannot be aggregated"},
    {kClassNotAvailable, "CLASS_E_CLASSNOTAVAILABLE", "the module offers no such class"},
    {kClassNotRegistered, "REGDB_E_CLASSNOTREG", "the class is not registered"},
    {kInvalidProgId, "CO_E_CLASSSTRING", "the ProgID is not registered"},
    {kModuleNotFound, "ERROR_MOD_NOT_FOUND", "the module could not be loaded"},
    {kProcNotFound, "ERROR_PROC_NOT_FOUND", "the module lacks an entry point"},
    {kUnknownName, "DISP_E_UNKNOWNNAME", "unknown member name"},
    {kMemberNotFound, "DISP_E_MEMBERNOTFOUND", "no member with this dispatch id and kind"},
    {kTypeMismatch, "DISP_E_TYPEMISMATCH", "an argument has the wrong type"},
    {kNoNamedArguments, "DISP_E_NONAMEDARGS", "named arguments are not supported"},
    {kBadVarType, "DISP_E_BADVARTYPE", "an argument holds an unsupported value type"},
    {kOverflow, "DISP_E_OVERFLOW", "an argument does not fit the parameter's type"},
    {kBadParameterCount, "DISP_E_BADPARAMCOUNT", "wrong number of arguments"},
    {kLibraryNotRegistered, "TYPE_E_LIBNOTREGISTERED", "the type library is not registered"},
    {kRegistryAccess, "TYPE_E_REGISTRYACCESS", "the registry could not be read or written"},
    {kSelfRegTypeLibrary, "SELFREG_E_TYPELIB", "the type library could not be (un)registered"},
    {kSelfRegClass, "SELFREG_E_CLASS", "the classes could not be (un)registered"},
};

}  // namespace

// Kept separate from the descriptions on purpose: a list derived from that table could not reveal
// a code whose text is absent.
const HResult kAllResults[] = {
    kOk,
    kFalse,
    kNotImplemented,
    kNoInterface,
    kPointer,
    kUnexpected,
    kFail,
    kInvalidArgument,
    kOutOfMemory,
    kAccessDenied,
    kWrongThread,
    kNoAggregation,
    kClassNotAvailable,
    kClassNotRegistered,
    kInvalidProgId,
    kModuleNotFound,
    kProcNotFound,
    kUnknownName,
    kMemberNotFound,
    kTypeMismatch,
    kNoNamedArguments,
    kBadVarType,
    kOverflow,
    kBadParameterCount,
    kLibraryNotRegistered,
    kRegistryAccess,
    kSelfRegTypeLibrary,
    kSelfRegClass,
};
// Computed from the array, so it follows when entries are added; users of the extern declaration
// cannot see the array's size themselves.
const size_t kAllResultCount = std::size(kAllResults);

// The returned pointer refers to the static table, so the caller does not free it and may keep it.
// Null means the code has no row, which says nothing about success or failure.
const ResultDescription* DescribeResult(HResult result) {
    for (const ResultDescription& description : kDescriptions) {
        if (description.code == result)
            return &description;
    }
    return nullptr;
}

// kFalse gives "0x00000001 S_FALSE: success, nothing done", while the value 2 has no row and gives
// "0x00000002 unknown result".
std::string ResultText(HResult result) {
    char number[16];
    // The cast supplies the unsigned argument that %X expects; failure codes are negative as
    // HResult. Ten characters and the terminator fit the buffer.
    std::snprintf(number, sizeof number, "0x%08X", static_cast<uint32_t>(result));
    const ResultDescription* description = DescribeResult(result);
    if (description == nullptr)
        return std::string(number) + " unknown result";
    return std::string(number) + " " + description->name + ": " + description->meaning;
}

}  // namespace platform
