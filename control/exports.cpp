// The exports of the control module, with the standard signatures of the component model, and
// the export through which a host reads the module's resources. No exception leaves them.
#include "control/module.h"
#include "control/resources.h"
#include "platform/class_factory.h"
#include "platform/module_resources.h"

#define WARBLEX_EXPORT extern "C" __attribute__((visibility("default")))

WARBLEX_EXPORT platform::HResult DllRegisterServer() noexcept {
    try {
        return warblex::control::RegisterModule();
    } catch (...) {
        return platform::kSelfRegTypeLibrary;
    }
}

WARBLEX_EXPORT platform::HResult DllUnregisterServer() noexcept {
    try {
        return warblex::control::UnregisterModule();
    } catch (...) {
        return platform::kSelfRegTypeLibrary;
    }
}

WARBLEX_EXPORT platform::HResult DllGetClassObject(const platform::Guid* clsid,
                                                   const platform::Guid* iid,
                                                   void** object) noexcept {
    return warblex::control::GetModuleClassObject(clsid, iid, object);
}

WARBLEX_EXPORT platform::HResult DllCanUnloadNow() noexcept {
    return warblex::control::ModuleUsage().CanUnloadNow();
}

WARBLEX_EXPORT const platform::ModuleResources* DllGetModuleResources() noexcept {
    return &warblex::control::WarblexResources();
}

// The module's version as text, for programs that check what they loaded.
WARBLEX_EXPORT const char* WarblexControlModuleVersion() noexcept {
    return "Warblex 4.11";
}
