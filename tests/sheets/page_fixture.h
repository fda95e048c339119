#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "birds/bird.h"
#include "birds/bird_registry.h"
#include "fixture_config.h"
#include "iomodule/io_module_catalogue.h"
#include "tests/sheets/sheet_support.h"

namespace warblex::testing {

// A bird to configure, the services that answer its pages, and a catalogue of this test's own
// (empty until LoadModules).
class PageTest : public ::testing::Test {
  protected:
    void TearDown() override { catalogue.UnloadAll(); }

    // Installs the good fixture module with `config`, and each module of `others`, then loads
    // the folder.
    void LoadModules(const fixture::GoodModuleConfig& config = {},
                     std::initializer_list<const char*> others = {}) {
        folder.InstallGood(config);
        for (const char* other : others)
            folder.Install(other);
        catalogue.LoadFrom(folder.Base());
    }

    RecordingServices services;
    Bird bird;
    BirdRegistry& registry = BirdRegistry::Instance();
    fixture::ModuleFolder folder;
    IoModuleCatalogue catalogue;
};

}  // namespace warblex::testing
