#pragma once

#include <span>
#include <string>

#include "platform/class_factory.h"
#include "platform/com_result.h"
#include "platform/guid.h"

namespace warblex::control {

class ObjectFactory;

// The control module as a whole: its module-wide objects, made during the library's static
// initialisation (module.cpp gives their order), and the work behind its exports.

// Live objects and server locks of the module (DllCanUnloadNow).
platform::ModuleUsage& ModuleUsage();
// The module's own file.
const std::string& ModulePath();
// The module's four class factories, in the order they were made.
std::span<ObjectFactory* const> ModuleFactories();
// The factory of a class of the module, or null.
ObjectFactory* FactoryOf(const platform::Guid& clsid);

// The exports' work.
platform::HResult RegisterModule();
platform::HResult UnregisterModule();
platform::HResult GetModuleClassObject(const platform::Guid* clsid, const platform::Guid* iid,
                                       void** object);

// The ProgIDs.
inline constexpr const char* kBirdProgId = "WARBLEX.wbBirdCtrl.1";
inline constexpr const char* kEngineProgId = "WARBLEX.wbBirdEngineCtrl.1";
inline constexpr const char* kBirdPageProgId = "WARBLEX.wbBirdPropPage.1";
inline constexpr const char* kEnginePageProgId = "WARBLEX.wbEnginePropPage.1";

// Misc status of the two controls.
inline constexpr uint32_t kBirdMiscStatus = 0x20191;
inline constexpr uint32_t kEngineMiscStatus = 0x20591;

}  // namespace warblex::control
