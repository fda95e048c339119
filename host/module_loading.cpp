/*
 * Loads the IO modules into a catalogue and, through ModulesLoaded, ties their unloading to a
 * scope.
 */
#include "host/module_loading.h"

#include "iomodule/io_module_catalogue.h"

namespace warblex::host {

void LoadModules(IoModuleCatalogue& catalogue, const std::string& baseFolder) {
    catalogue.UnloadAll();
    if (baseFolder.empty())
        catalogue.LoadAll();
    else
        catalogue.LoadFrom(baseFolder);
}

ModulesLoaded::ModulesLoaded(IoModuleCatalogue& catalogue, const std::string& baseFolder)
    : catalogue_(catalogue) {
    LoadModules(catalogue, baseFolder);
}

// The catalogue is held by reference, so it must outlive this object.
ModulesLoaded::~ModulesLoaded() {
    catalogue_.UnloadAll();
}

}  // namespace warblex::host
