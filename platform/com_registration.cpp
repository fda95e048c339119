/*
 * Writes and removes the registry entries that describe classes and type libraries, and follows
 * such entries to load a module and get an object or resources from it. Registration and lookup
 * build their key paths with the same small helpers, so a change to a helper moves both sides
 * together, but not entries already written. Creation goes from class id to module path to loaded
 * module to class factory; loading a type library takes a similar route from a versioned key. The
 * caller supplies the root key, while loaded modules sit in one process-wide table behind a mutex.
 */
#include "platform/com_registration.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "platform/class_factory.h"
#include "platform/dynamic_library.h"

namespace platform {
namespace {

constexpr const char* kPlatformKey = "linux64";
// The standard proxy of dispatch interfaces, which their registrations name.
constexpr Guid kDispatchProxy = GuidLiteral("00020420-0000-0000-C000-000000000046");

std::string ClassKey(const Guid& clsid) {
    return "CLSID\\" + GuidKeyText(clsid);
}

// Lowercase hex without a prefix or leading zeros, so 1033 becomes "409". A 32-bit value needs at
// most eight digits and the terminator, which fits the buffer.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Decimal, unlike the type library's own key: minor version 11 of 4 gives "4.11" here and "4.b"
// from TypeLibraryVersionKey. The two forms are not interchangeable once a number reaches 10.
std::string DottedVersion(uint16_t majorVersion, uint16_t minorVersion) {
    return std::to_string(majorVersion) + "." + std::to_string(minorVersion);
}

}  // namespace

std::string TypeLibraryVersionKey(uint16_t majorVersion, uint16_t minorVersion) {
    return Hex(majorVersion) + "." + Hex(minorVersion);
}

void RegisterControlClass(RegistryKey& root, const ControlClassRegistration& control,
                          const std::string& modulePath) {
    const std::string key = ClassKey(control.clsid);
    RegistryKey* cls = root.Create(key);
    cls->SetString("", control.userTypeName);
    RegistryKey* server = cls->Create("InprocServer32");
    server->SetString("", modulePath);
    server->SetString("ThreadingModel", control.threadingModel);
    cls->Create("ProgID")->SetString("", control.progId);
    cls->Create("ToolboxBitmap32")
        ->SetString("", modulePath + ", " + std::to_string(control.toolboxBitmapId));
    RegistryKey* misc = cls->Create("MiscStatus");
    misc->SetString("", "0");
    misc->Create("1")->SetString("", std::to_string(control.miscStatus));
    cls->Create("Control");
    cls->Create("TypeLib")->SetString("", GuidKeyText(control.libid));
    cls->Create("Version")->SetString("",
                                      DottedVersion(control.majorVersion, control.minorVersion));
    RegistryKey* progId = root.Create(control.progId);
    progId->SetString("", control.userTypeName);
    progId->Create("CLSID")->SetString("", GuidKeyText(control.clsid));
}

void RegisterPlainClass(RegistryKey& root, const Guid& clsid, const std::string& userTypeName,
                        const std::string& modulePath) {
    RegistryKey* cls = root.Create(ClassKey(clsid));
    cls->SetString("", userTypeName);
    cls->Create("InprocServer32")->SetString("", modulePath);
}

// The ProgID key lies beside the CLSID branch, not below it, so it needs its own delete. The
// results are ignored, which lets a repeated call pass.
void UnregisterClass(RegistryKey& root, const Guid& clsid, std::string_view progId) {
    root.Delete(ClassKey(clsid));
    if (!progId.empty())
        root.Delete(progId);
}

void RegisterTypeLibrary(RegistryKey& root, const TypeLibrary& library,
                         const std::string& modulePath) {
    const std::string libid = GuidKeyText(library.libid);
    RegistryKey* version =
        root.Create("TypeLib\\" + libid + "\\" +
                    TypeLibraryVersionKey(library.majorVersion, library.minorVersion));
    version->SetString("", library.helpString);
    // Each locale gets its own subkey of the version, so registering a second locale leaves the
    // first one's path in place.
    version->Create(Hex(library.locale) + "\\" + kPlatformKey)->SetString("", modulePath);
    version->Create("FLAGS")->SetString("", "0");
    version->Create("HELPDIR")->SetString("", FolderOf(modulePath));
    for (const TypeDescription& type : library.types) {
        if (type.kind != TypeKind::Dispatch)
            continue;
        // This path holds the interface id but no library version. Registering another version
        // with the same interface therefore overwrites the version named here.
        RegistryKey* iface = root.Create("Interface\\" + GuidKeyText(type.guid));
        iface->SetString("", type.name);
        iface->Create("ProxyStubClsid32")->SetString("", GuidKeyText(kDispatchProxy));
        RegistryKey* typeLib = iface->Create("TypeLib");
        typeLib->SetString("", libid);
        typeLib->SetString("Version", DottedVersion(library.majorVersion, library.minorVersion));
    }
}

bool UnregisterTypeLibrary(RegistryKey& root, const Guid& libid, uint16_t majorVersion,
                           uint16_t minorVersion) {
    const std::string libraryKey = "TypeLib\\" + GuidKeyText(libid);
    // Deleting the version first doubles as the test for its existence: on false the interface
    // keys are left untouched.
    if (!root.Delete(libraryKey + "\\" + TypeLibraryVersionKey(majorVersion, minorVersion)))
        return false;
    const RegistryKey* library = root.Find(libraryKey);
    // Other versions are sibling subkeys, so the library's key goes only after the last of them.
    if (library != nullptr && library->subkeys().empty())
        root.Delete(libraryKey);
    if (RegistryKey* interfaces = root.Find("Interface")) {
        // Names are gathered first and deleted afterwards, because deleting inside the loop would
        // change the collection being iterated.
        std::vector<std::string> owned;
        const std::string version = DottedVersion(majorVersion, minorVersion);
        for (const auto& [name, iface] : interfaces->subkeys()) {
            const RegistryKey* typeLib = iface.Find("TypeLib");
            // Both values must match. If 4.10 and then 4.11 registered the same interface, its key
            // names 4.11, and unregistering 4.10 leaves it alone.
            if (typeLib != nullptr && typeLib->GetString("") == GuidKeyText(libid) &&
                typeLib->GetString("Version") == version)
                owned.push_back(name);
        }
        for (const std::string& name : owned)
            interfaces->Delete(name);
        if (interfaces->IsEmpty())
            root.Delete("Interface");
    }
    return true;
}

std::optional<Guid> ClassIdFromProgId(const RegistryKey& root, std::string_view progId) {
    // A backslash separates key levels, so a ProgID containing one would address a nested key
    // instead of a direct child of the root.
    if (progId.empty() || progId.find('\\') != std::string_view::npos)
        return std::nullopt;
    const std::optional<std::string> text = root.GetStringAt(std::string(progId) + "\\CLSID", "");
    return text ? GuidFromText(*text) : std::nullopt;
}

std::optional<std::string> ServerModulePath(const RegistryKey& root, const Guid& clsid) {
    return root.GetStringAt(ClassKey(clsid) + "\\InprocServer32", "");
}

// The table is keyed by the exact path text. A failed load is not stored, so a later call with the
// same path tries again.
const DynamicLibrary* LoadServerModule(const std::string& path, std::string* error) {
    static std::mutex mutex;
    // Allocated once and not deleted, so no destructor unloads the modules during static
    // destruction at process exit.
    static auto* modules = new std::map<std::string, std::unique_ptr<DynamicLibrary>>;
    // Held across the load as well as the lookup, so two threads asking for the same path cannot
    // both load it.
    std::lock_guard lock(mutex);
    auto found = modules->find(path);
    if (found != modules->end())
        return found->second.get();
    auto library = std::make_unique<DynamicLibrary>();
    // A control module keeps process-wide state (its bird registry, its windows) that objects
    // of the host may still reach: it is never unmapped.
    if (!library->Load(path, true)) {
        if (error != nullptr) {
            // Read once into a variable because dlerror clears the pending message: a second call
            // could return null.
            const char* reason = dlerror();
            *error = reason != nullptr ? reason : "cannot load " + path;
        }
        return nullptr;
    }
    return modules->emplace(path, std::move(library)).first->second.get();
}

HResult CreateRegisteredInstance(const RegistryKey& root, const Guid& clsid, const Guid& iid,
                                 void** object) {
    if (object == nullptr)
        return kPointer;
    *object = nullptr;
    const std::optional<std::string> path = ServerModulePath(root, clsid);
    if (!path)
        return kClassNotRegistered;
    const DynamicLibrary* module = LoadServerModule(*path, nullptr);
    if (module == nullptr)
        return kModuleNotFound;
    auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(module->FindSymbol(kDllGetClassObject));
    if (getClassObject == nullptr)
        return kProcNotFound;
    ComPtr<ClassFactory> factory;
    // The module hands out a factory, not the object itself; the factory then creates the object
    // as `iid`. A failure code from the module is passed on unchanged.
    const HResult got = getClassObject(&clsid, &kIidClassFactory, factory.Receive());
    if (Failed(got))
        return got;
    return factory->CreateInstance(nullptr, iid, object);
}

HResult LoadRegisteredTypeLibrary(const RegistryKey& root, const Guid& libid, uint16_t majorVersion,
                                  uint16_t minorVersion, uint32_t locale,
                                  const ModuleResources** resources) {
    if (resources == nullptr)
        return kPointer;
    *resources = nullptr;
    const std::string versionKey =
        "TypeLib\\" + GuidKeyText(libid) + "\\" + TypeLibraryVersionKey(majorVersion, minorVersion);
    // For locale 0x409 this tries "409\linux64" and then "0\linux64". The fallback depends only on
    // a missing entry: a registered path whose module does not load ends in kModuleNotFound.
    std::optional<std::string> path =
        root.GetStringAt(versionKey + "\\" + Hex(locale) + "\\" + kPlatformKey, "");
    if (!path)
        path = root.GetStringAt(versionKey + "\\0\\" + kPlatformKey, "");
    if (!path)
        return kLibraryNotRegistered;
    const DynamicLibrary* module = LoadServerModule(*path, nullptr);
    if (module == nullptr)
        return kModuleNotFound;
    auto getResources =
        reinterpret_cast<DllGetModuleResourcesFunction>(module->FindSymbol(kDllGetModuleResources));
    // A module that exports the function but returns no resources, or resources without a type
    // library, gets the same answer as one lacking the export. *resources then stays null.
    if (getResources == nullptr || getResources() == nullptr ||
        getResources()->typeLibrary == nullptr)
        return kProcNotFound;
    *resources = getResources();
    return kOk;
}

}  // namespace platform
