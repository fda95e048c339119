/*
 * Describes the dispatch interfaces, event interfaces and classes of both controls as constant
 * tables. They build on each other: parameter lists go into function lists, those and the
 * interface lists go into kTypes, and kLibrary wraps kTypes with the library's identity. All of it
 * is constexpr, so WarblexTypeLibrary only hands out a reference and can be called even while
 * other static objects are being set up.
 */
#include "control/type_library.h"

#include "control/class_ids.h"
#include "platform/dispatch.h"

namespace warblex::control {
namespace {

using platform::FunctionDescription;
using platform::ImplementedInterface;
using platform::ParameterDescription;
using platform::TypeDescription;
using platform::TypeKind;
using platform::VarType;
namespace flags = platform::type_flags;
namespace implemented = platform::implemented_flags;

// The parameter lists are shared by members with the same signature, across both controls. A
// change to kId, for example, reaches four getters of wbBird and two of wbBirdEngine.
constexpr ParameterDescription kId[] = {{"nID", VarType::Long}};
constexpr ParameterDescription kIdLong[] = {{"nID", VarType::Long}, {"lValue", VarType::Long}};
constexpr ParameterDescription kIdString[] = {{"nID", VarType::Long}, {"sVal", VarType::String}};
constexpr ParameterDescription kIdFloat[] = {{"nID", VarType::Long}, {"fValue", VarType::Float}};
constexpr ParameterDescription kIdDouble[] = {{"nID", VarType::Long}, {"dValue", VarType::Double}};
// Differs from kPath only in the parameter's name; SaveConfiguration takes this one and
// LoadConfiguration the other.
constexpr ParameterDescription kFilePath[] = {{"sFilePath", VarType::String}};
constexpr ParameterDescription kPath[] = {{"sPath", VarType::String}};
constexpr ParameterDescription kEventId[] = {{"nEventID", VarType::Long}};

// Each row gives name, dispatch id, return type and parameters, with {} for none. Clients may look
// up an id by name or have it built in, so a published id has to keep its member and signature.
constexpr FunctionDescription kBirdFunctions[] = {
    {"GetLongValue", bird_dispid::kGetLongValue, VarType::Long, kId},
    {"GetStringValue", bird_dispid::kGetStringValue, VarType::String, kId},
    {"SetLongValue", bird_dispid::kSetLongValue, VarType::Void, kIdLong},
    {"SetStringValue", bird_dispid::kSetStringValue, VarType::Void, kIdString},
    {"ConfigureAudioSource", bird_dispid::kConfigureAudioSource, VarType::Void, {}},
    {"ConfigureAudioTarget", bird_dispid::kConfigureAudioTarget, VarType::Void, {}},
    {"TriggerSound", bird_dispid::kTriggerSound, VarType::Void, {}},
    {"SetFloatValue", bird_dispid::kSetFloatValue, VarType::Void, kIdFloat},
    {"GetFloatValue", bird_dispid::kGetFloatValue, VarType::Float, kId},
    {"SetDoubleValue", bird_dispid::kSetDoubleValue, VarType::Void, kIdDouble},
    {"GetDoubleValue", bird_dispid::kGetDoubleValue, VarType::Double, kId},
    {"InvokeConfigureDlg", bird_dispid::kInvokeConfigureDlg, VarType::Void, {}},
    {"AboutBox", platform::kDispIdAboutBox, VarType::Void, {}},
};

// The event's id is 1, like that of GetLongValue. They do not clash, because ids count per
// interface and the events have their own.
constexpr FunctionDescription kBirdEvents[] = {
    {"BirdNotification", kNotificationDispId, VarType::Void, kEventId},
};

// Ids 1 to 4 name the same members as in kBirdFunctions, but from 5 on they part: 5 is
// SaveConfiguration here and ConfigureAudioSource there. Take the ids from engine_dispid, not
// bird_dispid.
constexpr FunctionDescription kEngineFunctions[] = {
    {"GetLongValue", engine_dispid::kGetLongValue, VarType::Long, kId},
    {"GetStringValue", engine_dispid::kGetStringValue, VarType::String, kId},
    {"SetLongValue", engine_dispid::kSetLongValue, VarType::Void, kIdLong},
    {"SetStringValue", engine_dispid::kSetStringValue, VarType::Void, kIdString},
    {"SaveConfiguration", engine_dispid::kSaveConfiguration, VarType::Short, kFilePath},
    {"LoadConfiguration", engine_dispid::kLoadConfiguration, VarType::Short, kPath},
    {"StartEngine", engine_dispid::kStartEngine, VarType::Long, {}},
    {"StopEngine", engine_dispid::kStopEngine, VarType::Long, {}},
    {"InvokeLoadDlg", engine_dispid::kInvokeLoadDlg, VarType::Void, {}},
    {"InvokeSaveDlg", engine_dispid::kInvokeSaveDlg, VarType::Void, {}},
    {"AboutBox", platform::kDispIdAboutBox, VarType::Void, {}},
};

constexpr FunctionDescription kEngineEvents[] = {
    {"EngineNotification", kNotificationDispId, VarType::Void, kEventId},
};

// kDefault alone marks the interface that clients call on the class; with kSource it marks the one
// the class calls on its clients' sinks. A class can therefore have one default of each sort.
constexpr ImplementedInterface kBirdClassInterfaces[] = {
    {kIidDwbBird, implemented::kDefault},
    {kIidDwbBirdEvents, implemented::kDefault | implemented::kSource},
};
constexpr ImplementedInterface kEngineClassInterfaces[] = {
    {kIidDwbBirdEngine, implemented::kDefault},
    {kIidDwbBirdEngineEvents, implemented::kDefault | implemented::kSource},
};

// Dispatch entries fill the function list and leave the interface list empty; class entries do the
// reverse. A class refers to its interfaces by iid, so the iid in an interface's entry must be the
// one in the class's list.
constexpr TypeDescription kTypes[] = {
    {TypeKind::Dispatch,
     "_DwbBird",
     kIidDwbBird,
     flags::kHidden | flags::kDispatchable,
     "Dispatch interface for wbBird Control",
     kBirdFunctions,
     {}},
    {TypeKind::Dispatch,
     "_DwbBirdEvents",
     kIidDwbBirdEvents,
     flags::kDispatchable,
     "Event interface for wbBird Control",
     kBirdEvents,
     {}},
    {TypeKind::CoClass,
     "wbBird",
     kClsidWbBird,
     flags::kCanCreate | flags::kControl,
     "wbBird Control",
     {},
     kBirdClassInterfaces},
    {TypeKind::Dispatch,
     "_DwbBirdEngine",
     kIidDwbBirdEngine,
     flags::kHidden | flags::kDispatchable,
     "Dispatch interface for wbBirdEngine Control",
     kEngineFunctions,
     {}},
    {TypeKind::Dispatch,
     "_DwbBirdEngineEvents",
     kIidDwbBirdEngineEvents,
     flags::kDispatchable,
     "Event interface for wbBirdEngine Control",
     kEngineEvents,
     {}},
    {TypeKind::CoClass,
     "wbBirdEngine",
     kClsidWbBirdEngine,
     flags::kCanCreate | flags::kControl,
     "wbBirdEngine Control",
     {},
     kEngineClassInterfaces},
};

// COM finds a registered type library by its id, version and locale, so changing any of these
// makes it a different library to existing clients.
constexpr platform::TypeLibrary kLibrary = {
    "WARBLEXLib",       kLibidWarblex,
    kTypeLibraryMajor,  kTypeLibraryMinor,
    kTypeLibraryLocale, "Warblex ActiveX Control module",
    "Warblex.hlp",      kTypes,
};

}  // namespace

// The reference is to static data, so it stays valid for the whole run and WarblexResources can
// keep its address.
const platform::TypeLibrary& WarblexTypeLibrary() {
    return kLibrary;
}

}  // namespace warblex::control
