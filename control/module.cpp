#include "control/module.h"

#include <array>

#include "birds/notifications.h"
#include "control/class_ids.h"
#include "control/object_factory.h"
#include "control/object_makers.h"
#include "control/resources.h"
#include "control/type_library.h"
#include "platform/com_registration.h"
#include "platform/dynamic_library.h"
#include "platform/registry.h"

namespace warblex::control {
namespace {

// The module state: what the module's objects share (its file, its usage counts).
struct ModuleState {
    std::string path = platform::LibraryFileNameOf(reinterpret_cast<const void*>(&ModulePath));
    platform::ModuleUsage usage;
};

// The two registered window messages, numbered before any control exists.
struct RegisteredMessages {
    platform::MessageId bird = BirdEventMessage();
    platform::MessageId engine = EngineEventMessage();
};

// The module-wide objects in the order of the module's static initialisation; members are
// made in declaration order and released in the reverse order at unload.
//  1. the module state;
//  2. the registered window messages;
//  3. the bird settings' base64 alphabet is a constant table (birds/base64.cpp), so there is
//     nothing to make for it at load;
//  4. on Windows the module asked for the finest timer period at load and gave it back at
//     unload; here there is nothing to ask for: the platform's waits and the window layer's
//     timers run on clocks with nanosecond resolution that nothing in the process coarsens;
//  5. the application object of the control framework did nothing beyond the framework's own
//     start and end, and there is no framework here to start;
//  6. to 9. the class factories of the bird control, the engine control, the engine's property
//     page and the bird's property page. The controls' event maps are the event interfaces
//     of the type library, which is constant data.
struct ModuleObjects {
    ModuleState state;
    RegisteredMessages messages;
    ObjectFactory birdFactory{{ObjectFactory::Kind::Control, kClsidWbBird, kBirdProgId,
                               resource_id::kBirdUserTypeName, resource_id::kBirdBitmap,
                               kBirdMiscStatus, &MakeBirdControl}};
    ObjectFactory engineFactory{{ObjectFactory::Kind::Control, kClsidWbBirdEngine, kEngineProgId,
                                 resource_id::kEngineUserTypeName,
                                 resource_id::kEngineToolboxBitmap, kEngineMiscStatus,
                                 &MakeEngineControl}};
    ObjectFactory enginePageFactory{{ObjectFactory::Kind::PropertyPage, kClsidEnginePropPage,
                                     kEnginePageProgId, resource_id::kEnginePageName, 0, 0,
                                     &MakeEnginePropertyPage}};
    ObjectFactory birdPageFactory{{ObjectFactory::Kind::PropertyPage, kClsidBirdPropPage,
                                   kBirdPageProgId, resource_id::kBirdPageName, 0, 0,
                                   &MakeBirdPropertyPage}};
    std::array<ObjectFactory*, 4> factories = {&birdFactory, &engineFactory, &enginePageFactory,
                                               &birdPageFactory};
};

ModuleObjects& Objects() {
    static ModuleObjects objects;
    return objects;
}

// Makes the module-wide objects while the library is loaded.
[[maybe_unused]] ModuleObjects& madeAtLoad = Objects();

// Updates the registry file of this user in one atomic step; `failure` when it cannot.
platform::HResult UpdateRegistry(const std::function<bool(platform::RegistryKey&)>& edit,
                                 platform::HResult failure) {
    platform::RegistryFile file(platform::DefaultRegistryPath());
    std::string error;
    const bool updated = file.Update(
        [&](platform::RegistryKey& root, std::string* reason) {
            if (edit(root))
                return true;
            *reason = "nothing to remove";
            return false;
        },
        &error);
    return updated ? platform::kOk : failure;
}

}  // namespace

platform::ModuleUsage& ModuleUsage() {
    return Objects().state.usage;
}

const std::string& ModulePath() {
    return Objects().state.path;
}

std::span<ObjectFactory* const> ModuleFactories() {
    return Objects().factories;
}

ObjectFactory* FactoryOf(const platform::Guid& clsid) {
    for (ObjectFactory* factory : ModuleFactories()) {
        if (factory->description().clsid == clsid)
            return factory;
    }
    return nullptr;
}

namespace {

// Registering: the type library first, then every class. Unregistering: the same steps, each
// removing what the other writes. Each step is one atomic update of the registry file.
platform::HResult UpdateModuleRegistration(bool registering) {
    const platform::HResult typeLibrary = UpdateRegistry(
        [registering](platform::RegistryKey& root) {
            if (!registering)
                return platform::UnregisterTypeLibrary(root, kLibidWarblex, kTypeLibraryMajor,
                                                       kTypeLibraryMinor);
            platform::RegisterTypeLibrary(root, WarblexTypeLibrary(), ModulePath());
            return true;
        },
        platform::kSelfRegTypeLibrary);
    if (platform::Failed(typeLibrary))
        return typeLibrary;
    return UpdateRegistry(
        [registering](platform::RegistryKey& root) {
            for (const ObjectFactory* factory : ModuleFactories())
                factory->UpdateRegistry(root, registering, ModulePath());
            return true;
        },
        platform::kSelfRegClass);
}

}  // namespace

platform::HResult RegisterModule() {
    return UpdateModuleRegistration(true);
}

platform::HResult UnregisterModule() {
    return UpdateModuleRegistration(false);
}

platform::HResult GetModuleClassObject(const platform::Guid* clsid, const platform::Guid* iid,
                                       void** object) {
    if (object == nullptr)
        return platform::kPointer;
    *object = nullptr;
    if (clsid == nullptr || iid == nullptr)
        return platform::kPointer;
    ObjectFactory* factory = FactoryOf(*clsid);
    if (factory == nullptr)
        return platform::kClassNotAvailable;
    return factory->QueryInterface(*iid, object);
}

}  // namespace warblex::control
