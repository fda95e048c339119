#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com_result.h"
#include "platform/dynamic_library.h"
#include "platform/guid.h"
#include "platform/module_resources.h"
#include "platform/registry.h"
#include "platform/type_library.h"

namespace platform {

// Registration of classes and type libraries in the registry, and what a host does with it:
// resolve a ProgID, create an object of a registered class, load a registered type library.
//
// The keys, below the registry's root (the classes root of the component model):
//   CLSID\{clsid}                    default: the user type name
//     InprocServer32                 default: the module's path; ThreadingModel (controls)
//     ProgID                         default: the ProgID (controls)
//     ToolboxBitmap32                default: "<module path>, <bitmap id>" (controls)
//     MiscStatus                     default: "0"; subkey "1" default: the misc status, decimal
//     Control                        (controls)
//     TypeLib                        default: {libid} (controls)
//     Version                        default: "major.minor" of the type library (controls)
//   <ProgID>                         default: the user type name; CLSID default: {clsid}
//   TypeLib\{libid}\<major>.<minor in hex>   default: the library's help string
//     <locale in hex>\linux64        default: the module's path
//     FLAGS                          default: "0"
//     HELPDIR                        default: the module's folder
//   Interface\{iid}                  default: the interface's name; TypeLib default: {libid},
//                                    value Version "major.minor" (each dispatch interface)

struct ControlClassRegistration {
    Guid clsid;
    std::string progId;
    std::string userTypeName;
    uint32_t toolboxBitmapId;
    std::string threadingModel;  // "Apartment"
    uint32_t miscStatus;
    Guid libid;
    uint16_t majorVersion;
    uint16_t minorVersion;
};

// The keys of a control class (above) for the module at `modulePath`.
void RegisterControlClass(RegistryKey& root, const ControlClassRegistration& control,
                          const std::string& modulePath);
// The keys of a plain class (a property page): CLSID\{clsid} with its user type name and its
// InprocServer32.
void RegisterPlainClass(RegistryKey& root, const Guid& clsid, const std::string& userTypeName,
                        const std::string& modulePath);
// Removes CLSID\{clsid} and, when given, the ProgID's key. Removing what is not there is no
// failure.
void UnregisterClass(RegistryKey& root, const Guid& clsid, std::string_view progId = {});

// The keys of a type library (above) and of its dispatch interfaces.
void RegisterTypeLibrary(RegistryKey& root, const TypeLibrary& library,
                         const std::string& modulePath);
// Removes the version's key (and the library's key when no version is left) and the interface
// keys that name the library. False when that version is not registered.
bool UnregisterTypeLibrary(RegistryKey& root, const Guid& libid, uint16_t majorVersion,
                           uint16_t minorVersion);

// "4.b": a version as the registry names it (minor in hex).
std::string TypeLibraryVersionKey(uint16_t majorVersion, uint16_t minorVersion);

// --- A host's side ---

// The class a ProgID names, or nothing.
std::optional<Guid> ClassIdFromProgId(const RegistryKey& root, std::string_view progId);
// The module registered for a class, or nothing.
std::optional<std::string> ServerModulePath(const RegistryKey& root, const Guid& clsid);

// Creates an object of a registered class as interface `iid`: loads the class's module (once
// per process; control modules stay loaded for the process's life) and asks its
// DllGetClassObject for the class factory. kClassNotRegistered, kModuleNotFound,
// kProcNotFound, or what the factory answers.
HResult CreateRegisteredInstance(const RegistryKey& root, const Guid& clsid, const Guid& iid,
                                 void** object);

// The resources of the module that registered a type library of that version and locale
// (falling back to locale 0, as hosts do), with its type library. kLibraryNotRegistered,
// kModuleNotFound or kProcNotFound otherwise.
HResult LoadRegisteredTypeLibrary(const RegistryKey& root, const Guid& libid, uint16_t majorVersion,
                                  uint16_t minorVersion, uint32_t locale,
                                  const ModuleResources** resources);

// The module at `path`, loaded once per process and kept; null with the loader's reason when it
// does not load.
const DynamicLibrary* LoadServerModule(const std::string& path, std::string* error);

}  // namespace platform
