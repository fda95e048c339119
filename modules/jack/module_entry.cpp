// The module's exports: GetTheDriver, which installs the table operations of the module's one
// state object, and GetTheStatusText, which tells which JACK server it found.

#include "modules/common/module_exports.h"
#include "modules/jack/jack_module.h"
#include "modules/jack/module_identity.h"

namespace {

module_common::ModuleBase& Module() {
    return jackmod::JackModule::Instance();
}

constexpr module_common::ModuleIdentity kIdentity{jackmod::kModuleId, jackmod::kModuleName,
                                                  jackmod::kVersionMajor, jackmod::kVersionMinor};

static_assert(sizeof jackmod::kModuleId - 1 == IoModuleIdLength);
static_assert(sizeof jackmod::kModuleName <= IoModuleNameSize);

}  // namespace

WARBLEX_IO_MODULE_EXPORTS(kIdentity, Module)
