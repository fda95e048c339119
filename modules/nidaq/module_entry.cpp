// The module's exports: GetTheDriver, which installs the table operations of the module's one
// state object, and GetTheStatusText, which names the NI-DAQmx runtime in use.

#include "iomodule/io_module_interface.h"
#include "modules/common/module_base.h"
#include "modules/nidaq/module_identity.h"
#include "modules/nidaq/nidaq_module.h"

namespace {

module_common::ModuleBase& Module() {
    return nidaq::NidaqModule::Instance();
}

constexpr module_common::ModuleIdentity kIdentity{nidaq::kModuleId, nidaq::kModuleName,
                                                  nidaq::kVersionMajor, nidaq::kVersionMinor};

static_assert(sizeof nidaq::kModuleId - 1 == IoModuleIdLength);
static_assert(sizeof nidaq::kModuleName <= IoModuleNameSize);

}  // namespace

IO_MODULE_EXPORT IoResult IO_CALL GetTheDriver(IoModuleTable* table) {
    return module_common::FillModuleTable(table, kIdentity, Module);
}

IO_MODULE_EXPORT IoResult IO_CALL GetTheStatusText(IoModuleTable*, char* out, int32_t size) {
    return module_common::WriteStatusText(Module, out, size);
}
