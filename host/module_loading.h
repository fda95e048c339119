#pragma once

#include <string>

class IoModuleCatalogue;

namespace warblex::host {

// Loads the IO modules: those of `baseFolder`/IO_Modules when a folder is given, otherwise
// those of the IO_Modules folder beside the control module. Unloads whatever was loaded first,
// so the folder named is the one used.
void LoadModules(IoModuleCatalogue& catalogue, const std::string& baseFolder);

// Unloads the catalogue's modules when it goes out of scope, on every way out of a command.
class ModulesLoaded {
  public:
    ModulesLoaded(IoModuleCatalogue& catalogue, const std::string& baseFolder);
    ~ModulesLoaded();
    ModulesLoaded(const ModulesLoaded&) = delete;
    ModulesLoaded& operator=(const ModulesLoaded&) = delete;

  private:
    IoModuleCatalogue& catalogue_;
};

}  // namespace warblex::host
