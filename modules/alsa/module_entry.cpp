// The module's exports: GetTheDriver, which installs the table operations of the module's one
// state object, and GetTheStatusText, which tells what ALSA's configuration gave.

#include "iomodule/io_module_interface.h"
#include "modules/alsa/alsa_module.h"
#include "modules/alsa/module_identity.h"
#include "modules/common/module_base.h"

namespace {

module_common::ModuleBase& Module() {
    return alsa::AlsaModule::Instance();
}

constexpr module_common::ModuleIdentity kIdentity{alsa::kModuleId, alsa::kModuleName,
                                                  alsa::kVersionMajor, alsa::kVersionMinor};

static_assert(sizeof alsa::kModuleId - 1 == IoModuleIdLength);
static_assert(sizeof alsa::kModuleName <= IoModuleNameSize);

}  // namespace

IO_MODULE_EXPORT IoResult IO_CALL GetTheDriver(IoModuleTable* table) {
    return module_common::FillModuleTable(table, kIdentity, Module);
}

IO_MODULE_EXPORT IoResult IO_CALL GetTheStatusText(IoModuleTable*, char* out, int32_t size) {
    return module_common::WriteStatusText(Module, out, size);
}
