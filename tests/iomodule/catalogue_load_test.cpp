/*
 * Checks how IoModuleCatalogue finds, loads, orders and unloads modules, and how a single IoModule
 * loads and reloads. The tests fill a temporary ModuleFolder with fixture modules or damaged
 * files, call LoadFrom on its base folder and compare the resulting modules and devices with what
 * was installed. Where the calls into a module matter, a FixtureProbe reads the log that the
 * module keeps. A catalogue scans once and then keeps its modules until UnloadAll, so tests that
 * need a new scan unload first or use a new catalogue.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fixture_config.h"
#include "iomodule/io_module_catalogue.h"
#include "platform/dynamic_library.h"

namespace {

using fixture::FixtureProbe;
using fixture::GoodModuleConfig;
using fixture::ModuleFolder;

// Gives the names in catalogue order and without versions, so one comparison checks count, order
// and identity together.
std::vector<std::string> ModuleNames(const IoModuleCatalogue& catalogue) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < catalogue.ModuleCount(); ++i) {
        names.push_back(catalogue.ModuleAt(i)->NameText(false));
    }
    return names;
}

std::string FileContents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Each row adds one entry next to a good module: the good module loads, the entry does not,
// and nothing crashes.
// A file of tests/iomodule/data.
std::string TestData(const std::string& name) {
    return FileContents(std::string(WARBLEX_IOMODULE_TEST_DATA) + "/" + name);
}

TEST(CatalogueLoad, EntriesThatAreNoUsableModuleAreSkipped) {
    const std::string good = FileContents(fixture::FixtureModulePath(fixture::kGoodModule));
    // An unreadable module would come back as empty text, and the cut libraries below would then
    // be nothing but empty files. The size check stops the test before that.
    ASSERT_GT(good.size(), 4096u);
    const struct {
        const char* what;
        std::function<void(ModuleFolder&)> add;
    } cases[] = {
        {"a folder named x.iom", [](ModuleFolder& f) { f.MakeFolder("x.iom"); }},
        {"a text file", [](ModuleFolder& f) { f.WriteFile("text.iom", "not a library\n"); }},
        {"an empty file", [](ModuleFolder& f) { f.WriteFile("empty.iom", ""); }},
        {"a library cut inside its code",
         [&good](ModuleFolder& f) { f.WriteFile("cut.iom", good.substr(0, 16384)); }},
        {"a library cut inside its data",
         [&good](ModuleFolder& f) { f.WriteFile("cut.iom", good.substr(0, 66000)); }},
        {"a library cut after its header",
         [&good](ModuleFolder& f) { f.WriteFile("head.iom", good.substr(0, 64)); }},
        {"a library cut inside its header",
         [&good](ModuleFolder& f) { f.WriteFile("head.iom", good.substr(0, 20)); }},
        // Whole files whose tables are damaged: the system's loader would crash on them.
        {"a library with damaged relocations",
         [](ModuleFolder& f) { f.WriteFile("reloc.iom", TestData("corrupt_relocations.iom")); }},
        {"a library with a damaged symbol hash",
         [](ModuleFolder& f) { f.WriteFile("hash.iom", TestData("corrupt_hash_table.iom")); }},
        {"a library that trips the loader's own checks",
         [](ModuleFolder& f) { f.WriteFile("check.iom", TestData("loader_assertion.iom")); }},
        {"no GetTheDriver", [](ModuleFolder& f) { f.Install(fixture::kNoDriverModule); }},
        {"GetTheDriver fails", [](ModuleFolder& f) { f.Install(fixture::kDriverFailsModule); }},
        {"a null slot", [](ModuleFolder& f) { f.Install(fixture::kNullSlotModule); }},
        {"Init fails", [](ModuleFolder& f) { f.Install(fixture::kInitFailsModule); }},
    };
    for (const auto& row : cases) {
        // Folder and catalogue are new for each row, so a rejected entry cannot influence the next
        // row.
        ModuleFolder folder;
        folder.InstallGood();
        row.add(folder);
        IoModuleCatalogue catalogue;
        catalogue.LoadFrom(folder.Base());
        // A rejected entry does not make the whole load fail: the catalogue still counts as loaded
        // and holds the good module alone.
        EXPECT_TRUE(catalogue.IsLoaded()) << row.what;
        EXPECT_EQ(std::vector<std::string>{"Fixture IO Module"}, ModuleNames(catalogue))
            << row.what;
    }
}

// The file is a working module that only gets another extension, so nothing but its name can be
// the reason it is left out.
TEST(CatalogueLoad, FilesNotNamedIomAreIgnored) {
    ModuleFolder folder;
    folder.Install(fixture::kGoodModule, "good");
    std::filesystem::rename(folder.Modules() + "/good.iom", folder.Modules() + "/good.so");
    IoModuleCatalogue catalogue;
    catalogue.LoadFrom(folder.Base());
    EXPECT_EQ(0, catalogue.ModuleCount());
}

// Covers a base folder without modules, a base folder that does not exist and an empty path. All
// three give zero modules.
TEST(CatalogueLoad, MissingOrEmptyFolderLeavesTheCatalogueEmpty) {
    ModuleFolder folder;
    IoModuleCatalogue empty;
    empty.LoadFrom(folder.Base());
    EXPECT_EQ(0, empty.ModuleCount());
    IoModuleCatalogue missing;
    missing.LoadFrom(folder.Base() + "/nowhere");
    EXPECT_EQ(0, missing.ModuleCount());
    IoModuleCatalogue noFolder;
    noFolder.LoadFrom("");
    EXPECT_EQ(0, noFolder.ModuleCount());
}

// The order of a directory listing is not fixed, so the expected names are derived from the scan
// itself and not from the alphabet. If the scan gives c, a, b, the catalogue must hold "Module c",
// "Module a", "Module b".
TEST(CatalogueLoad, ModulesAreKeptInScanOrder) {
    ModuleFolder folder;
    for (const char* name : {"a", "b", "c"}) {
        GoodModuleConfig config;
        config.moduleName = std::string("Module ") + name;
        folder.InstallGood(config, name);
    }
    // A module that is scanned but fails to load must leave no gap or placeholder between the
    // others.
    folder.Install(fixture::kInitFailsModule);
    std::vector<std::string> expected;
    for (const std::string& path : IoModuleCatalogue::ScanModuleFolder(folder.Base())) {
        std::string file = std::filesystem::path(path).filename().string();
        // The module names were built from the one-letter file names, so "b.iom" leads back to
        // "Module b". The failing module is listed by the scan but must not be expected in the
        // catalogue.
        if (file != "fixture_init_fails.iom")
            expected.push_back("Module " + file.substr(0, 1));
    }
    ASSERT_EQ(3u, expected.size());
    IoModuleCatalogue catalogue;
    catalogue.LoadFrom(folder.Base());
    EXPECT_EQ(expected, ModuleNames(catalogue));
}

TEST(CatalogueLoad, FilesAfterTheHundredthEntryAreNotLoadedAndTheCatalogueSaysSo) {
    // 100 entries exactly are all examined; one more is left, and the catalogue tells.
    for (int files : {100, 101, 105}) {
        ModuleFolder folder;
        for (int i = 0; i < files; ++i)
            folder.Install(fixture::kGoodModule, "good" + std::to_string(i));
        IoModuleCatalogue catalogue;
        catalogue.LoadFrom(folder.Base());
        // The copies are the same module under different file names, so the count also shows that
        // duplicates are kept. With 101 files, 100 are loaded and the flag is set; with exactly
        // 100 it stays clear.
        EXPECT_EQ(100, catalogue.ModuleCount()) << files;
        EXPECT_EQ(catalogue.EntriesLeftUnexamined(), files > 100) << files;
        // Unloading also resets the flag, so it does not carry over into a later load.
        catalogue.UnloadAll();
        EXPECT_FALSE(catalogue.EntriesLeftUnexamined());
    }
}

// With 120 entries the limit of 100 takes effect whatever the listing order. Only the scan is
// called, so the files need not be real modules.
TEST(CatalogueLoad, SkippedFoldersCountAsExaminedEntries) {
    ModuleFolder folder;
    for (int i = 0; i < 60; ++i)
        folder.MakeFolder("dir" + std::to_string(i) + ".iom");
    for (int i = 0; i < 60; ++i)
        folder.WriteFile("file" + std::to_string(i) + ".iom", "x");
    // The files among the first 100 entries, in the order the file system lists them.
    std::vector<std::string> expected;
    int examined = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Modules())) {
        // The comparison uses the count before the increment: the first entry sees 0, the
        // hundredth 99, and the 101st sees 100 and ends the loop.
        if (examined++ == 100)
            break;
        // A folder uses up one of the 100 places without being listed. If 45 of the first 100
        // entries are folders, 55 paths are expected.
        if (!entry.is_directory())
            expected.push_back(entry.path().string());
    }
    ASSERT_LE(expected.size(), 60u);
    EXPECT_EQ(expected, IoModuleCatalogue::ScanModuleFolder(folder.Base()));
}

// Ids need not be unique in a catalogue. The lookup returns the module at the lowest index, so
// with twins the scan order decides which one is found.
TEST(CatalogueLoad, TwoModulesWithOneIdBothLoadAndLookupFindsTheFirst) {
    ModuleFolder folder;
    folder.Install(fixture::kTwinAModule);
    folder.Install(fixture::kTwinBModule);
    IoModuleCatalogue catalogue;
    catalogue.LoadFrom(folder.Base());
    ASSERT_EQ(2, catalogue.ModuleCount());
    IoModule* found = catalogue.FindModuleById(fixture::ModuleIdFromText(fixture::kTwinModuleId));
    EXPECT_EQ(catalogue.ModuleAt(0), found);
    EXPECT_EQ(nullptr, catalogue.FindModuleById(fixture::ModuleIdFromText(fixture::kGoodModuleId)));
    // With two modules the valid indexes are 0 and 1; the index just past the end and a negative
    // one give null.
    EXPECT_EQ(nullptr, catalogue.ModuleAt(2));
    EXPECT_EQ(nullptr, catalogue.ModuleAt(-1));
}

// The rows differ in how far a failure reaches. One failing input device is left out alone, a
// failing input count empties the inputs but not the outputs, and a failing Prepare empties both
// lists while the module itself stays in the catalogue.
TEST(CatalogueLoad, DeviceListsSkipFailedIndexes) {
    const struct {
        const char* module;
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
    } cases[] = {
        {fixture::kInputDevice0FailsModule, {"Faulty In 1"}, {"Faulty Out"}},
        {fixture::kInputCountFailsModule, {}, {"Faulty Out"}},
        {fixture::kPrepareFailsModule, {}, {}},
    };
    for (const auto& row : cases) {
        ModuleFolder folder;
        folder.Install(row.module);
        IoModuleCatalogue catalogue;
        catalogue.LoadFrom(folder.Base());
        ASSERT_EQ(1, catalogue.ModuleCount()) << row.module;
        IoModule* module = catalogue.ModuleAt(0);
        std::vector<std::string> inputs, outputs;
        // List positions are not the module's own indexes: when its device 0 fails, "Faulty In 1"
        // is found at position 0.
        for (int32_t i = 0; i < module->InputDeviceCount(); ++i) {
            inputs.push_back(module->InputDeviceAt(i)->Name());
        }
        for (int32_t i = 0; i < module->OutputDeviceCount(); ++i) {
            outputs.push_back(module->OutputDeviceAt(i)->Name());
        }
        EXPECT_EQ(row.inputs, inputs) << row.module;
        EXPECT_EQ(row.outputs, outputs) << row.module;
        // The index equal to the count gives null; for an empty list that is index 0.
        EXPECT_EQ(nullptr, module->InputDeviceAt(module->InputDeviceCount())) << row.module;
    }
}

// Pins the exact sequence of calls a module sees. Prepare is called before the devices are listed
// and once more at the end, and when it fails the listing calls between the two are left out. Term
// is expected only where Init succeeded, so a module that failed earlier sees no further call on
// unload.
TEST(CatalogueLoad, CallsReachTheModuleInContractOrder) {
    const struct {
        const char* module;
        const char* logAfterLoad;
        const char* logAfterUnload;
    } cases[] = {
        {fixture::kInputDevice0FailsModule,
         "GetTheDriver Init Prepare GetInputCount GetInputDevice(0) GetInputDevice(1) "
         "GetOutputCount GetOutputDevice(0) Prepare",
         " Term"},
        {fixture::kPrepareFailsModule, "GetTheDriver Init Prepare Prepare", " Term"},
        {fixture::kInitFailsModule, "GetTheDriver Init", ""},
        {fixture::kNullSlotModule, "GetTheDriver", ""},
        {fixture::kDriverFailsModule, "GetTheDriver", ""},
    };
    for (const auto& row : cases) {
        ModuleFolder folder;
        std::string path = folder.Install(row.module);
        IoModuleCatalogue catalogue;
        catalogue.LoadFrom(folder.Base());
        // The probe is created while the catalogue is still loaded and is asked again after
        // UnloadAll, so that the log can show the Term made during unloading.
        FixtureProbe probe(path);
        EXPECT_EQ(row.logAfterLoad, probe.CallLog()) << row.module;
        catalogue.UnloadAll();
        EXPECT_EQ(std::string(row.logAfterLoad) + row.logAfterUnload, probe.CallLog())
            << row.module;
    }
}

TEST(CatalogueLoad, LoadAllRunsOnceUntilUnloadAll) {
    ModuleFolder folder;
    folder.InstallGood();
    IoModuleCatalogue catalogue;
    catalogue.LoadFrom(folder.Base());
    ASSERT_EQ(1, catalogue.ModuleCount());
    // The second module arrives while the catalogue is loaded, so it is noticed only after
    // UnloadAll has made a new scan possible.
    folder.InstallGood({}, "second");
    catalogue.LoadFrom(folder.Base());
    EXPECT_EQ(1, catalogue.ModuleCount()) << "a loaded catalogue does not scan again";
    catalogue.UnloadAll();
    EXPECT_EQ(0, catalogue.ModuleCount());
    EXPECT_FALSE(catalogue.IsLoaded());
    catalogue.LoadFrom(folder.Base());
    EXPECT_EQ(2, catalogue.ModuleCount()) << "after UnloadAll the folder is scanned again";
}

// Serves only as an address inside this program's image, from which the program's own file name is
// looked up.
void AnyFunctionOfThisProgram() {}

// Uses the real folder of the program and not a temporary one, so it depends on an IO_Modules
// folder there with fixture_good.iom as its only loadable module.
TEST(CatalogueLoad, LoadAllScansIoModulesBesideTheCataloguesOwnImage) {
    std::string program =
        platform::LibraryFileNameOf(reinterpret_cast<const void*>(&AnyFunctionOfThisProgram));
    std::string folder = std::filesystem::path(program).parent_path().string();
    EXPECT_EQ(folder, IoModuleCatalogue::OwnLibraryFolder());

    IoModuleCatalogue catalogue;
    catalogue.LoadAll();
    ASSERT_EQ(1, catalogue.ModuleCount());
    EXPECT_EQ(folder + "/IO_Modules/fixture_good.iom", catalogue.ModuleAt(0)->Path());
}

TEST(CatalogueLoad, TheProcessHasOneCatalogue) {
    EXPECT_EQ(&IoModuleCatalogue::Instance(), &IoModuleCatalogue::Instance());
}

TEST(ModuleLoad, NameTextAndLookups) {
    ModuleFolder folder;
    GoodModuleConfig config;
    config.versionMajor = 3;
    // The version is printed as an unsigned number: 65535 would come out as -1 if it were treated
    // as signed 16-bit.
    config.versionMinor = 65535;
    std::string path = folder.InstallGood(config);
    IoModule module;
    ASSERT_TRUE(module.Load(path));
    EXPECT_EQ("Fixture IO Module", module.NameText(false));
    EXPECT_EQ("Fixture IO Module Ver 3.65535", module.NameText(true));
    EXPECT_EQ(2, module.InputDeviceCount());
    EXPECT_EQ(1, module.OutputDeviceCount());
    IoDevice* mono = module.FindInputDevice(fixture::GoodDeviceId(fixture::GoodDevice::Mono, 0));
    ASSERT_NE(nullptr, mono);
    EXPECT_EQ("Mono In", mono->Name());
    EXPECT_EQ(&module, mono->Owner());
    EXPECT_EQ(nullptr, module.FindOutputDevice(mono->Id())) << "lists are searched separately";
    EXPECT_EQ(nullptr, module.FindInputDevice(DeviceId{}));
}

TEST(ModuleLoad, AModuleObjectCanBeReloadedAndUnloadResetsTheTable) {
    ModuleFolder folder;
    std::string path = folder.InstallGood();
    IoModule module;
    ASSERT_TRUE(module.Load(path));
    EXPECT_EQ(2, module.InputDeviceCount());
    GoodModuleConfig moreInputs;
    moreInputs.monoInputs = 3;
    // The fixture module takes its configuration from the file beside it, so rewriting that file
    // changes what the next Load finds.
    std::ofstream(path + ".cfg") << moreInputs.Text();
    ASSERT_TRUE(module.Load(path));
    // Three mono inputs and the stereo one make 4. If the reload added to the old list, the count
    // would be 2 + 4 = 6.
    EXPECT_EQ(4, module.InputDeviceCount()) << "a reload lists the devices afresh";
    module.Unload();
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_FALSE(module.IsInitialized());
    IoModuleTable expected;
    // memcmp also compares padding bytes, so the expected table is zeroed as a whole before its
    // one non-zero field is set.
    std::memset(&expected, 0, sizeof expected);
    expected.interfaceVersion = 1;
    EXPECT_EQ(0, std::memcmp(&expected, &module.Table(), sizeof expected));
    EXPECT_FALSE(module.Load(folder.Modules() + "/missing.iom"));
}

}  // namespace
