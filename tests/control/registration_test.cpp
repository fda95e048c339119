// Registration: the module's exports and warblex-regsvr against a registry file of the test's
// own; a host resolving the ProgIDs, creating the controls and reading the type library.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "control/resources.h"
#include "control/type_library.h"
#include "control_fixture.h"
#include "platform/class_factory.h"
#include "platform/com_registration.h"
#include "platform/registry.h"

// Checks self-registration from two sides: by calling the module's exports in this process and by
// running warblex-regsvr as a child. WARBLEX_REGISTRY points both at a registry file in the test's
// own folder; SetUp sets it for this process, and Regsvr builds the child's environment from
// environ with its own value. The tests then read the file back, as text to compare whole states,
// or as a parsed key to resolve ProgIDs, create objects and find the type library. The last test
// kills the child after growing delays and checks which state the file is left in.
extern char** environ;

namespace warblex::testing {
namespace {

namespace fs = std::filesystem;
using platform::Guid;
using platform::HResult;

// A file that is missing or cannot be opened gives empty text, not an error, so two reads of an
// absent registry compare equal.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// warblex-regsvr run with its own registry; its output goes to files beside the registry.
class Regsvr {
  public:
    // Starts the program and returns without waiting, so a test can kill it midway. Wait has to
    // follow in either case: it collects the child, and the output files are complete only after
    // it.
    Regsvr(const std::vector<std::string>& arguments, const fs::path& registry,
           const fs::path& outputFolder)
        : out_(outputFolder / "out.txt"), err_(outputFolder / "err.txt") {
        // The program's path doubles as argv[0]. posix_spawn takes it as it is and does not search
        // PATH.
        std::vector<std::string> words = {WARBLEX_REGSVR_PATH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // The pointers are taken once the list of words is complete; adding a word later could
        // move the strings and leave the pointers dangling. The environment below is built in the
        // same two steps.
        for (std::string& word : words)
            argv.push_back(word.data());
        // The null pointer ends the list: posix_spawn gets no count, neither for the arguments nor
        // for the environment.
        argv.push_back(nullptr);
        std::vector<std::string> environment = {"WARBLEX_REGISTRY=" + registry.string()};
        for (char** e = environ; *e != nullptr; ++e) {
            // Looking backwards from position 0 can match only at the start of the entry, so this
            // is a prefix test. The inherited entry is dropped because two entries of one name
            // would leave it open which of them the child reads.
            if (std::string(*e).rfind("WARBLEX_REGISTRY=", 0) != 0)
                environment.push_back(*e);
        }
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptors 1 and 2 are redirected in the child only. Truncating matters where one test
        // runs the program several times with the same output folder: text of an earlier run must
        // not satisfy a later check.
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // posix_spawn returns an error number instead of setting errno. With the id at -1 after a
        // failure, Wait answers -1 and Kill does nothing.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    // The exit code (-1 when it did not exit by itself).
    int Wait() {
        int status = 0;
        // The check of the id comes before waitpid, for which -1 would mean any child of this
        // process.
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_)
            return -1;
        // Once the child is collected, the system may give its number to another process.
        // Forgetting it here keeps a later Kill from hitting that one, and makes a second Wait
        // answer -1.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Only sends the signal; the child is still to be collected by Wait. A child that has already
    // ended keeps its number until then, so a late Kill does no harm.
    void Kill() {
        if (pid_ > 0)
            ::kill(pid_, SIGKILL);
    }
    std::string Out() const { return ReadText(out_); }
    std::string Err() const { return ReadText(err_); }

  private:
    pid_t pid_ = -1;
    fs::path out_;
    fs::path err_;
};

// Gives each test a fresh folder and registry file and the loaded module. The environment variable
// belongs to the whole process, so it is set in SetUp and removed again in TearDown.
class RegistrationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = FreshTestRoot("wbregistration");
        registry = root / "config" / "registry";
        ::setenv("WARBLEX_REGISTRY", registry.c_str(), 1);
        std::string error;
        // Loaded after the variable is set, so no code of the module runs without it. A failed
        // assertion in SetUp skips the test's body, which is why the tests use the module without
        // a null check.
        module = platform::LoadServerModule(WARBLEX_OCX_PATH, &error);
        ASSERT_NE(module, nullptr) << error;
    }
    void TearDown() override {
        ::unsetenv("WARBLEX_REGISTRY");
        fs::remove_all(root);
    }

    // Fits the exports that take no arguments and return a result, as registering and
    // unregistering do. A name the module does not export gives kProcNotFound instead of a call
    // through null.
    HResult CallExport(const char* name) {
        auto function =
            reinterpret_cast<platform::DllRegisterServerFunction>(module->FindSymbol(name));
        return function != nullptr ? function() : platform::kProcNotFound;
    }
    // Returns a snapshot: a key read before an export call does not show what that call changed,
    // and has to be read again.
    platform::RegistryKey ReadRegistry() {
        platform::RegistryKey key;
        std::string error;
        EXPECT_TRUE(platform::RegistryFile(registry.string()).Read(key, &error)) << error;
        return key;
    }

    fs::path root;
    fs::path registry;
    const platform::DynamicLibrary* module = nullptr;
};

// What the registry must hold for one control. The toolbox bitmap is the text that follows the
// module's path in the value, a comma and the number of a bitmap resource.
struct RegisteredControl {
    const char* progId;
    Guid clsid;
    const char* userType;
    uint32_t miscStatus;
    const char* toolboxBitmap;
};
const RegisteredControl kControls[] = {
    {"WARBLEX.wbBirdCtrl.1", control::kClsidWbBird, "wbBird Control", 0x20191, ", 1"},
    {"WARBLEX.wbBirdEngineCtrl.1", control::kClsidWbBirdEngine, "wbBirdEngine Control", 0x20591,
     ", 2"},
};

TEST_F(RegistrationTest, ProgIdsResolveAfterRegisteringAndAreGoneAfterUnregistering) {
    ASSERT_EQ(CallExport(platform::kDllRegisterServer), platform::kOk);
    // The whole text is kept, so that registering twice shows any changed, added or reordered
    // entry, not only the keys looked up below.
    const std::string once = ReadText(registry);
    ASSERT_EQ(CallExport(platform::kDllRegisterServer), platform::kOk);
    EXPECT_EQ(ReadText(registry), once);  // registering again changes nothing

    platform::RegistryKey key = ReadRegistry();
    for (const RegisteredControl& row : kControls) {
        SCOPED_TRACE(row.progId);
        // The lookup returns an optional, and an empty one is unequal to any class id, so a
        // missing ProgID fails here too.
        EXPECT_EQ(platform::ClassIdFromProgId(key, row.progId), row.clsid);
        const std::string cls = "CLSID\\" + platform::GuidKeyText(row.clsid);
        EXPECT_EQ(key.GetStringAt(cls, ""), row.userType);
        EXPECT_EQ(key.GetStringAt(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
        // The status is stored as decimal text: 0x20191 is written 131473 and 0x20591 is written
        // 132497.
        EXPECT_EQ(key.GetStringAt(cls + "\\MiscStatus\\1", ""), std::to_string(row.miscStatus));
        EXPECT_EQ(key.GetStringAt(cls + "\\ToolboxBitmap32", ""),
                  std::string(WARBLEX_OCX_PATH) + row.toolboxBitmap);
        EXPECT_EQ(key.GetStringAt(cls + "\\Version", ""), "4.11");
        // The Control key marks the class as a control for hosts that list them. Insertable would
        // also offer it among the embeddable objects, so it has to be absent.
        EXPECT_NE(key.Find(cls + "\\Control"), nullptr);
        EXPECT_EQ(key.Find(cls + "\\Insertable"), nullptr);
        // A host creates the control by its ProgID.
        platform::ComPtr<platform::OleObject> object;
        ASSERT_EQ(
            platform::CreateRegisteredInstance(key, *platform::ClassIdFromProgId(key, row.progId),
                                               platform::kIidOleObject, object.Receive()),
            platform::kOk);
        Guid clsid{};
        std::string userType;
        // The object is asked for its own class id and name, which must agree with the entries it
        // was created from.
        object->GetUserClassId(&clsid);
        object->GetUserType(&userType);
        EXPECT_EQ(clsid, row.clsid);
        EXPECT_EQ(userType, row.userType);
    }
    // The property pages are checked by class id alone; creating them as a PropertyPage shows that
    // the registered module serves these classes as well.
    for (const auto& [clsid, name] :
         {std::pair{control::kClsidBirdPropPage, "wbBird Property Page"},
          std::pair{control::kClsidEnginePropPage, "wbBirdEngine Property Page"}}) {
        EXPECT_EQ(key.GetStringAt("CLSID\\" + platform::GuidKeyText(clsid), ""), name);
        platform::ComPtr<platform::PropertyPage> page;
        EXPECT_EQ(platform::CreateRegisteredInstance(key, clsid, platform::kIidPropertyPage,
                                                     page.Receive()),
                  platform::kOk);
    }

    ASSERT_EQ(CallExport(platform::kDllUnregisterServer), platform::kOk);
    // Read again, because the key from before still holds the registered entries.
    key = ReadRegistry();
    for (const RegisteredControl& row : kControls) {
        EXPECT_FALSE(platform::ClassIdFromProgId(key, row.progId).has_value());
        void* object = nullptr;
        // A host that kept the class id gets no further than one that asks by ProgID.
        EXPECT_EQ(
            platform::CreateRegisteredInstance(key, row.clsid, platform::kIidUnknown, &object),
            platform::kClassNotRegistered);
    }
    EXPECT_EQ(key.GetStringAt("CLSID\\" + platform::GuidKeyText(control::kClsidBirdPropPage), ""),
              std::nullopt);
    const platform::ModuleResources* resources = nullptr;
    EXPECT_EQ(
        platform::LoadRegisteredTypeLibrary(key, control::kLibidWarblex, 4, 11, 0x409, &resources),
        platform::kLibraryNotRegistered);
    // The registry started out empty, so once the module's interfaces are removed the branch above
    // them has to be gone as well.
    EXPECT_EQ(key.Find("Interface"), nullptr);
    // Nothing left to unregister: the type library step fails.
    EXPECT_EQ(CallExport(platform::kDllUnregisterServer), platform::kSelfRegTypeLibrary);
}

TEST_F(RegistrationTest, AHostReadsTheTypeLibraryFromTheRegisteredModule) {
    ASSERT_EQ(CallExport(platform::kDllRegisterServer), platform::kOk);
    const platform::ModuleResources* resources = nullptr;
    // Version 4.11 and locale 1033, which is 0x409 in the test above, select the registered
    // library.
    ASSERT_EQ(platform::LoadRegisteredTypeLibrary(ReadRegistry(), control::kLibidWarblex, 4, 11,
                                                  1033, &resources),
              platform::kOk);
    const platform::TypeLibrary& library = *resources->typeLibrary;
    EXPECT_STREQ(library.name, "WARBLEXLib");
    EXPECT_EQ(library.majorVersion, 4);
    EXPECT_EQ(library.minorVersion, 11);
    EXPECT_EQ(library.locale, 1033u);
    EXPECT_STREQ(library.helpString, "Warblex ActiveX Control module");
    EXPECT_STREQ(library.helpFile, "Warblex.hlp");

    namespace flags = platform::type_flags;
    struct Row {
        platform::TypeKind kind;
        const char* name;
        uint32_t flags;
        const char* help;
    };
    // The order counts: the loop below compares the entries of this table and of the library index
    // by index.
    const Row types[] = {
        {platform::TypeKind::Dispatch, "_DwbBird", flags::kHidden | flags::kDispatchable,
         "Dispatch interface for wbBird Control"},
        {platform::TypeKind::Dispatch, "_DwbBirdEvents", flags::kDispatchable,
         "Event interface for wbBird Control"},
        {platform::TypeKind::CoClass, "wbBird", flags::kCanCreate | flags::kControl,
         "wbBird Control"},
        {platform::TypeKind::Dispatch, "_DwbBirdEngine", flags::kHidden | flags::kDispatchable,
         "Dispatch interface for wbBirdEngine Control"},
        {platform::TypeKind::Dispatch, "_DwbBirdEngineEvents", flags::kDispatchable,
         "Event interface for wbBirdEngine Control"},
        {platform::TypeKind::CoClass, "wbBirdEngine", flags::kCanCreate | flags::kControl,
         "wbBirdEngine Control"},
    };
    // Fatal on a difference, since the loop indexes the library's types up to the size of the
    // table.
    ASSERT_EQ(library.types.size(), std::size(types));
    for (size_t i = 0; i < std::size(types); ++i) {
        SCOPED_TRACE(types[i].name);
        EXPECT_EQ(library.types[i].kind, types[i].kind);
        EXPECT_STREQ(library.types[i].name, types[i].name);
        EXPECT_EQ(library.types[i].flags, types[i].flags);
        EXPECT_STREQ(library.types[i].helpString, types[i].help);
    }
    // Each class: its dispatch interface as default, its event interface as default source,
    // whose one member is the notification: DISPID 1, one long named nEventID.
    for (const auto& [coclass, event] : {std::pair{"wbBird", "BirdNotification"},
                                         std::pair{"wbBirdEngine", "EngineNotification"}}) {
        SCOPED_TRACE(coclass);
        const platform::TypeDescription* cls = platform::FindTypeByName(library, coclass);
        ASSERT_NE(cls, nullptr);
        const platform::TypeDescription* source = platform::ImplementedWith(
            library, *cls,
            platform::implemented_flags::kDefault | platform::implemented_flags::kSource);
        ASSERT_NE(source, nullptr);
        // Fatal unless there is exactly one function, because the lines below read functions[0].
        ASSERT_EQ(source->functions.size(), 1u);
        // For wbBird the whole text is "void BirdNotification(long nEventID)", so the return type,
        // name, argument type and argument name are checked in one comparison.
        EXPECT_EQ(platform::FunctionSignature(source->functions[0]),
                  std::string("void ") + event + "(long nEventID)");
        EXPECT_EQ(source->functions[0].dispId, 1);
        const platform::TypeDescription* dispatch =
            platform::ImplementedWith(library, *cls, platform::implemented_flags::kDefault);
        ASSERT_NE(dispatch, nullptr);
        EXPECT_EQ(dispatch->kind, platform::TypeKind::Dispatch);
    }
    // The version information beside it.
    const platform::VersionInfo& version = *resources->version;
    EXPECT_EQ(std::vector<uint16_t>(version.fileVersion, version.fileVersion + 4),
              (std::vector<uint16_t>{4, 0, 2, 0}));
    EXPECT_EQ(std::vector<uint16_t>(version.productVersion, version.productVersion + 4),
              (std::vector<uint16_t>{4, 0, 2, 0}));
    EXPECT_EQ(version.language, 0x0409);
    // Code page 1200 is UTF-16, and language 0x0409 is US English.
    EXPECT_EQ(version.codePage, 1200);
    EXPECT_STREQ(version.Find("FileDescription"), "Warblex ActiveX Control Module");
    EXPECT_STREQ(version.Find("ProductName"), "Warblex ActiveX Control Module");
    EXPECT_STREQ(version.Find("InternalName"), "Warblex");
    EXPECT_STREQ(version.Find("OriginalFilename"), "Warblex.OCX");
    // The presence of this entry is what marks a module as self-registering, so its value is not
    // compared.
    EXPECT_NE(version.Find("OLESelfRegister"), nullptr);
}

TEST_F(RegistrationTest, TheModuleCanUnloadOnlyWithoutObjectsAndLocks) {
    auto canUnload = reinterpret_cast<platform::DllCanUnloadNowFunction>(
        module->FindSymbol(platform::kDllCanUnloadNow));
    auto getClassObject = reinterpret_cast<platform::DllGetClassObjectFunction>(
        module->FindSymbol(platform::kDllGetClassObject));
    ASSERT_NE(canUnload, nullptr);
    ASSERT_NE(getClassObject, nullptr);
    // The starting point: with no object and no lock yet, the module may go.
    EXPECT_EQ(canUnload(), platform::kOk);
    platform::ComPtr<platform::ClassFactory> factory;
    ASSERT_EQ(
        getClassObject(&control::kClsidWbBird, &platform::kIidClassFactory, factory.Receive()),
        platform::kOk);
    EXPECT_EQ(canUnload(), platform::kOk);  // holding a factory keeps nothing
    // A lock holds the module without any object, and the matching LockServer(false) lets go of
    // it.
    ASSERT_EQ(factory->LockServer(true), platform::kOk);
    EXPECT_EQ(canUnload(), platform::kFalse);
    ASSERT_EQ(factory->LockServer(false), platform::kOk);
    EXPECT_EQ(canUnload(), platform::kOk);
    {
        // The block limits the life of the bird: its pointer releases it at the closing brace, and
        // the check after the block depends on that.
        platform::ComPtr<platform::Dispatch> bird;
        ASSERT_EQ(factory->CreateInstance(nullptr, platform::kIidDispatch, bird.Receive()),
                  platform::kOk);
        EXPECT_EQ(canUnload(), platform::kFalse);
        platform::ComPtr<platform::Dispatch> page;
        // A non-null outer object asks for aggregation, which the factory refuses.
        EXPECT_EQ(factory->CreateInstance(bird.get(), platform::kIidDispatch, page.Receive()),
                  platform::kNoAggregation);
        // The bird class has no property page interface. Neither failed creation may leave an
        // object counted, or the check after the block would still answer kFalse.
        EXPECT_EQ(factory->CreateInstance(nullptr, platform::kIidPropertyPage, page.Receive()),
                  platform::kNoInterface);
    }
    EXPECT_EQ(canUnload(), platform::kOk);
    const Guid unknown = platform::GuidLiteral("00000000-1111-2222-3333-444444444444");
    // Starts out non-null, pointing at itself, so the null check at the end proves that the failed
    // call cleared it.
    void* object = &object;
    EXPECT_EQ(getClassObject(&unknown, &platform::kIidClassFactory, &object),
              platform::kClassNotAvailable);
    EXPECT_EQ(object, nullptr);
}

TEST_F(RegistrationTest, RegsvrSaysWhatItDidAndExitsZeroOnlyOnSuccess) {
    const std::string ocx = WARBLEX_OCX_PATH;
    // A plain file serves two rows: as a parent under which no folder can be made, and as a module
    // that is not a library.
    const fs::path blocked = root / "plain";
    { std::ofstream(blocked) << "x"; }
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::function<void()> prepare;
        fs::path registryFile;
        int exitCode;
        std::string said;  // in the output on success, in the errors otherwise
    };
    const fs::path good = registry;
    // The rows run in order and most share one registry file, so a row can depend on those before
    // it: the second unregister fails because the first has removed everything. Exit code 1 means
    // that the work failed, 2 that the command line was wrong.
    const std::vector<Row> table = {
        {"register", {ocx}, nullptr, good, 0, "DllRegisterServer in " + ocx + " succeeded"},
        {"unregister", {"-u", ocx}, nullptr, good, 0, "DllUnregisterServer in " + ocx},
        {"unregister again", {"-u", ocx}, nullptr, good, 1, "0x80040200 SELFREG_E_TYPELIB"},
        {"damaged registry",
         {ocx},
         [&] { std::ofstream(good) << "warblex registry 1\nkey \"A\"\n"; },
         good,
         1,
         "is damaged, line 2: no end line"},
        {"registry folder cannot be made",
         {ocx},
         nullptr,
         blocked / "registry",
         1,
         "cannot make the registry folder"},
        {"no module", {}, nullptr, good, 2, "usage: warblex-regsvr [-u] MODULE"},
        {"only -u", {"-u"}, nullptr, good, 2, "usage:"},
        {"two modules", {ocx, ocx}, nullptr, good, 2, "usage:"},
        {"unknown option", {"-x", ocx}, nullptr, good, 2, "usage:"},
        {"not a library", {blocked.string()}, nullptr, good, 1, "cannot load " + blocked.string()},
        {"no registration entry",
         {WARBLEX_PLAIN_LIBRARY},
         nullptr,
         good,
         1,
         "has no DllRegisterServer: it is not a self-registering module"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        if (row.prepare)
            row.prepare();
        // Read after the row's preparation, so that the damaged file counts as the state to be
        // kept.
        const std::string before = ReadText(row.registryFile);
        Regsvr run(row.arguments, row.registryFile, root);
        EXPECT_EQ(run.Wait(), row.exitCode);
        const std::string said = row.exitCode == 0 ? run.Out() : run.Err();
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        if (row.exitCode != 0) {
            // In the row whose folder cannot be made, both texts are empty because the file never
            // exists.
            EXPECT_EQ(ReadText(row.registryFile), before);  // a failure wrote nothing
        }
    }
}

TEST_F(RegistrationTest, RegsvrKilledAtAnyMomentLeavesTheOldRegistryOrTheNewOne) {
    // The old file holds a key of someone else's; the new one has everything registered too.
    platform::RegistryFile file(registry.string());
    std::string error;
    // Update hands over the parsed content; the callback changes it and returns true for success.
    ASSERT_TRUE(file.Update(
        [](platform::RegistryKey& key, std::string*) {
            key.Create("Other")->SetString("", "kept");
            return true;
        },
        &error))
        << error;
    const std::string old = ReadText(registry);
    // One undisturbed run gives the text of the complete state, which the killed runs are compared
    // with.
    Regsvr whole({WARBLEX_OCX_PATH}, registry, root);
    ASSERT_EQ(whole.Wait(), 0) << whole.Err();
    const std::string full = ReadText(registry);
    platform::RegistryKey halfway;
    // The state between the two steps is built in memory: the old content plus the type library,
    // formatted as the file would be.
    ASSERT_TRUE(platform::ParseRegistry(old, halfway, &error));
    platform::RegisterTypeLibrary(halfway, control::WarblexTypeLibrary(), WARBLEX_OCX_PATH);
    const std::string typeLibraryOnly = platform::FormatRegistry(halfway);
    // Kill registrations at moments spread over a run; after each, the file must be one of
    // the states a whole update leaves: the old one, the one after the type library step, or
    // the new one.
    for (int attempt = 0; attempt < 24; ++attempt) {
        // Puts the old content back, since the previous round may have ended in any of the three
        // states.
        ASSERT_TRUE(
            file.Update([&](platform::RegistryKey& key,
                            std::string* e) { return platform::ParseRegistry(old, key, e); },
                        &error))
            << error;
        Regsvr run({WARBLEX_OCX_PATH}, registry, root);
        // The delays grow by 1.5 ms a round, from 0 to 34.5 ms, so the kills fall at different
        // points of the start and of the registration.
        std::this_thread::sleep_for(std::chrono::microseconds(attempt * 1500));
        run.Kill();
        // Must come before the file is read: once the child is collected, it can no longer write.
        // The exit code is ignored, as a run may have finished before the kill.
        run.Wait();
        const std::string after = ReadText(registry);
        platform::RegistryKey key;
        // Parsing first tells a torn file apart from a complete one in a state that is not
        // expected.
        ASSERT_TRUE(platform::ParseRegistry(after, key, &error)) << error << "\n" << after;
        EXPECT_TRUE(after == old || after == typeLibraryOnly || after == full) << after;
    }
}

}  // namespace
}  // namespace warblex::testing
