#pragma once

#include <cstdint>
#include <string>

#include "platform/class_factory.h"
#include "platform/registry.h"

namespace warblex::control {

// The class factory of one class of the module, with what it writes into the registry for its
// class: a control (ProgID, user type name, toolbox bitmap, threading, misc status, type
// library) or a property page (user type name).
//
// A factory is a module-wide object of the module's static initialisation; hosts hold
// references to it, which do not count for unloading (LockServer does).
class ObjectFactory final : public platform::ClassFactory {
  public:
    enum class Kind { Control, PropertyPage };
    // Makes a new object, holding one reference, answered as its Unknown.
    using Maker = platform::Unknown* (*)();

    struct Description {
        Kind kind;
        platform::Guid clsid;
        const char* progId;
        uint32_t userTypeNameId;  // string resource
        uint32_t toolboxBitmapId;
        uint32_t miscStatus;
        Maker maker;
    };

    explicit ObjectFactory(const Description& description) : description_(description) {}

    const Description& description() const { return description_; }

    // Unknown
    platform::HResult QueryInterface(const platform::Guid& iid, void** object) override;
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }

    // ClassFactory
    platform::HResult CreateInstance(platform::Unknown* outer, const platform::Guid& iid,
                                     void** object) override;
    platform::HResult LockServer(bool lock) override;

    // Writes (or removes) the class's registry entries for the module at `modulePath`.
    void UpdateRegistry(platform::RegistryKey& root, bool registering,
                        const std::string& modulePath) const;

  private:
    Description description_;
};

}  // namespace warblex::control
