#pragma once

#include <string>

#include "iomodule/io_module.h"
#include "iomodule/io_module_catalogue.h"

namespace warblex::testing {

// The loaded module whose name is `name`, or null. The staged IO_Modules folder holds every
// module of the build, in the order the file system lists them.
inline IoModule* ModuleNamed(const IoModuleCatalogue& catalogue, const std::string& name) {
    for (int32_t m = 0; m < catalogue.ModuleCount(); ++m) {
        if (catalogue.ModuleAt(m)->NameText(false) == name)
            return catalogue.ModuleAt(m);
    }
    return nullptr;
}

}  // namespace warblex::testing
