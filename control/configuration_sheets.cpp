/*
 * Keeps one unowned pointer to the sheets in use, null until installed and replaced by each
 * installation.
 */
#include "control/configuration_sheets.h"

namespace warblex::control {
namespace {
ConfigurationSheets* installed = nullptr;
}  // namespace

void InstallConfigurationSheets(ConfigurationSheets* sheets) {
    installed = sheets;
}

ConfigurationSheets* InstalledConfigurationSheets() {
    return installed;
}

}  // namespace warblex::control
