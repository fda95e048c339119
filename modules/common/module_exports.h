#pragma once

#include "iomodule/io_module_interface.h"
#include "modules/common/module_base.h"

// Defines a module's two exports, GetTheDriver and GetTheStatusText, for the module object that
// `instance` (a ModuleBase& (*)()) makes on first use, with the ModuleIdentity `identity`.
// Used once, in the module's entry source.
#define WARBLEX_IO_MODULE_EXPORTS(identity, instance)                                             \
    IO_MODULE_EXPORT IoResult IO_CALL GetTheDriver(IoModuleTable* table) {                        \
        return module_common::FillModuleTable(table, identity, instance);                         \
    }                                                                                             \
    IO_MODULE_EXPORT IoResult IO_CALL GetTheStatusText(IoModuleTable*, char* out, int32_t size) { \
        return module_common::WriteStatusText(instance, out, size);                               \
    }
