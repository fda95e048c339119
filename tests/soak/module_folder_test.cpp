// IO modules come from one folder only: IO_Modules beside the library that holds the
// catalogue (in this program, the program itself). Module files placed where a search path,
// the working folder or a neighbouring folder would find them are never loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_config.h"
#include "iomodule/io_module_catalogue.h"
#include "platform/environment.h"
#include "platform/guid.h"

namespace {

namespace fs = std::filesystem;

// Installs a copy of the good fixture module as `folder`/`fileName`.iom, announcing itself as
// `moduleName`; the catalogue would list it under that name if it loaded it.
void PlaceModule(const fs::path& folder, const std::string& fileName,
                 const std::string& moduleName) {
    fs::create_directories(folder);
    const fs::path target = folder / (fileName + ".iom");
    fs::copy_file(fixture::FixtureModulePath(fixture::kGoodModule), target,
                  fs::copy_options::overwrite_existing);
    fixture::GoodModuleConfig config;
    config.moduleName = moduleName;
    std::ofstream(target.string() + ".cfg") << config.Text();
}

class ModuleFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        own = fs::path(IoModuleCatalogue::OwnLibraryFolder());
        ownModules = own / IoModuleCatalogue::kModuleFolderName;
        decoys = fs::temp_directory_path() /
                 ("wbsoak-module-decoys-" + platform::GuidText(platform::NewGuid()));
        fs::remove_all(ownModules);
        fs::remove_all(decoys);
        fs::remove(own / "beside.iom");
        fs::remove(own / "beside.iom.cfg");
        previousFolder = fs::current_path();
    }
    void TearDown() override {
        IoModuleCatalogue::Instance().UnloadAll();
        fs::current_path(previousFolder);
        fs::remove_all(ownModules);
        fs::remove(own / "beside.iom");
        fs::remove(own / "beside.iom.cfg");
        fs::remove_all(decoys);
    }

    fs::path own;
    fs::path ownModules;
    fs::path decoys;
    fs::path previousFolder;
};

TEST_F(ModuleFolderTest, TheCatalogueLooksBesideItsOwnLibraryAndNowhereElse) {
    // The catalogue's code is linked into this program, so its library is the program.
    EXPECT_EQ(fs::canonical(own), fs::canonical("/proc/self/exe").parent_path());

    PlaceModule(ownModules, "own", "Own Folder Module");
    // A module folder inside the module folder is not scanned.
    PlaceModule(ownModules / "nested", "nested", "Nested Folder Module");
    // Beside the library, but not in its IO_Modules.
    PlaceModule(own, "beside", "Beside Module");
    // The working folder and its IO_Modules.
    PlaceModule(decoys / "work", "work", "Working Folder Module");
    PlaceModule(decoys / "work" / IoModuleCatalogue::kModuleFolderName, "workmods",
                "Working IO_Modules Module");
    // Folders named by the library search path, and their IO_Modules.
    PlaceModule(decoys / "libpath", "libpath", "Library Path Module");
    PlaceModule(decoys / "libpath" / IoModuleCatalogue::kModuleFolderName, "libpathmods",
                "Library Path IO_Modules Module");
    PlaceModule(decoys / "path" / IoModuleCatalogue::kModuleFolderName, "pathmods",
                "Program Path IO_Modules Module");
    fs::current_path(decoys / "work");
    ASSERT_TRUE(platform::SetEnvironmentVariable("LD_LIBRARY_PATH", (decoys / "libpath").string()));
    ASSERT_TRUE(platform::SetEnvironmentVariable("PATH", (decoys / "path").string()));

    EXPECT_EQ(IoModuleCatalogue::ScanModuleFolder(own.string()),
              std::vector<std::string>{(ownModules / "own.iom").string()});

    IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
    catalogue.UnloadAll();
    catalogue.LoadAll();
    std::vector<std::string> names;
    for (int32_t i = 0; i < catalogue.ModuleCount(); ++i)
        names.push_back(catalogue.ModuleAt(i)->NameText(false));
    EXPECT_EQ(names, std::vector<std::string>{"Own Folder Module"});
}

TEST_F(ModuleFolderTest, WithoutItsOwnModuleFolderTheCatalogueLoadsNothing) {
    PlaceModule(decoys / "work" / IoModuleCatalogue::kModuleFolderName, "workmods",
                "Working IO_Modules Module");
    PlaceModule(decoys / "libpath" / IoModuleCatalogue::kModuleFolderName, "libpathmods",
                "Library Path IO_Modules Module");
    fs::current_path(decoys / "work");
    ASSERT_TRUE(platform::SetEnvironmentVariable(
        "LD_LIBRARY_PATH", (decoys / "libpath" / IoModuleCatalogue::kModuleFolderName).string()));

    IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
    catalogue.UnloadAll();
    catalogue.LoadAll();
    EXPECT_TRUE(catalogue.IsLoaded());
    EXPECT_EQ(catalogue.ModuleCount(), 0);
}

}  // namespace
