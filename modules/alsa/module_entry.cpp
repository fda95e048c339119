// The module's exports: GetTheDriver, which installs the table operations of the module's one
// state object, and GetTheStatusText, which tells what ALSA's configuration gave.

#include "modules/alsa/alsa_module.h"
#include "modules/alsa/module_identity.h"
#include "modules/common/module_exports.h"

namespace {

module_common::ModuleBase& Module() {
    return alsa::AlsaModule::Instance();
}

constexpr module_common::ModuleIdentity kIdentity{alsa::kModuleId, alsa::kModuleName,
                                                  alsa::kVersionMajor, alsa::kVersionMinor};

static_assert(sizeof alsa::kModuleId - 1 == IoModuleIdLength);
static_assert(sizeof alsa::kModuleName <= IoModuleNameSize);

}  // namespace

WARBLEX_IO_MODULE_EXPORTS(kIdentity, Module)
