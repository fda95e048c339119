// The module's exports: GetTheDriver, which installs the table operations of the module's one
// state object, and GetTheStatusText, which tells which NI-DAQmx runtime is in use.

#include "modules/common/module_exports.h"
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

WARBLEX_IO_MODULE_EXPORTS(kIdentity, Module)
