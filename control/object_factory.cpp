/*
 * Creates the module's objects for hosts and writes or removes the registry entries of their
 * classes, both driven by the description given to the constructor. CreateInstance runs the maker
 * and asks the new object for the interface wanted. The factory's own reference counts are fixed
 * numbers, so holding it does not keep the module loaded; a host calls LockServer for that.
 */
#include "control/object_factory.h"

#include "control/class_ids.h"
#include "control/module.h"
#include "control/resources.h"
#include "platform/com_registration.h"

namespace warblex::control {

platform::HResult ObjectFactory::QueryInterface(const platform::Guid& iid, void** object) {
    if (object == nullptr)
        return platform::kPointer;
    if (iid == platform::kIidUnknown || iid == platform::kIidClassFactory) {
        *object = static_cast<platform::ClassFactory*>(this);
        return platform::kOk;
    }
    *object = nullptr;
    return platform::kNoInterface;
}

platform::HResult ObjectFactory::CreateInstance(platform::Unknown* outer, const platform::Guid& iid,
                                                void** object) {
    if (object == nullptr)
        return platform::kPointer;
    *object = nullptr;
    // Aggregation, where an outer object takes over the identity, is refused.
    if (outer != nullptr)
        return platform::kNoAggregation;
    platform::Unknown* made = description_.maker();
    if (made == nullptr)
        return platform::kOutOfMemory;
    // The maker's object starts with one reference. On success QueryInterface makes it 2 and the
    // Release leaves 1; on failure the Release takes it from 1 to 0 and the object is destroyed.
    const platform::HResult answered = made->QueryInterface(iid, object);
    made->Release();  // the caller's reference, if any, is the one QueryInterface added
    return answered;
}

platform::HResult ObjectFactory::LockServer(bool lock) {
    if (lock)
        ModuleUsage().Lock();
    else
        ModuleUsage().Unlock();
    return platform::kOk;
}

void ObjectFactory::UpdateRegistry(platform::RegistryKey& root, bool registering,
                                   const std::string& modulePath) const {
    const bool control = description_.kind == Kind::Control;
    if (!registering) {
        // The ProgID goes along for a control alone, as a page is registered without one.
        platform::UnregisterClass(root, description_.clsid, control ? description_.progId : "");
        return;
    }
    const std::string userTypeName = ResourceString(description_.userTypeNameId);
    if (!control) {
        platform::RegisterPlainClass(root, description_.clsid, userTypeName, modulePath);
        return;
    }
    platform::RegisterControlClass(
        root,
        platform::ControlClassRegistration{description_.clsid, description_.progId, userTypeName,
                                           description_.toolboxBitmapId, "Apartment",
                                           description_.miscStatus, kLibidWarblex,
                                           kTypeLibraryMajor, kTypeLibraryMinor},
        modulePath);
}

}  // namespace warblex::control
