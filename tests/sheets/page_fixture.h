#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "birds/bird.h"
#include "birds/bird_registry.h"
#include "fixture_config.h"
#include "iomodule/io_module_catalogue.h"
#include "tests/sheets/sheet_support.h"

namespace warblex::testing {

// Keeps every set that reaches a bird's settings, as "long 2 30000", "string 5 Robin" or
// "float 0 2.5".
class SetLog : public SettingsListener {
  public:
    void OnSetLong(SettingsStore& store, int32_t id, int32_t value) override {
        sets.push_back("long " + std::to_string(id) + " " + std::to_string(value));
        SettingsListener::OnSetLong(store, id, value);
    }
    void OnSetString(SettingsStore& store, int32_t id, const std::string& value) override {
        sets.push_back("string " + std::to_string(id) + " " + value);
        SettingsListener::OnSetString(store, id, value);
    }
    void OnSetFloat(SettingsStore& store, int32_t id, float value) override {
        sets.push_back("float " + std::to_string(id) + " " + std::to_string(value));
        SettingsListener::OnSetFloat(store, id, value);
    }
    std::vector<std::string> sets;
};

// A bird to configure, the services that answer its pages, and a catalogue of this test's own
// (empty until LoadModules).
class PageTest : public ::testing::Test {
  protected:
    void TearDown() override {
        bird.Settings().DetachAllListeners();
        catalogue.UnloadAll();
    }

    // From now on every set that reaches the bird is kept in `log`.
    void WatchSets() { bird.Settings().AttachListener(&log); }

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
    SetLog log;
    Bird bird;
    BirdRegistry& registry = BirdRegistry::Instance();
    fixture::ModuleFolder folder;
    IoModuleCatalogue catalogue;
};

}  // namespace warblex::testing
