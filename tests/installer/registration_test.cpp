// The fix with the real registration tool and control module: afterwards the controls'
// ProgIDs resolve through the registry to the moved module; a damaged module fails the fix.
#include <stdlib.h>

#include "platform/com_registration.h"
#include "platform/registry.h"
#include "tests/installer/installer_fixture.h"

namespace warblex::installer::testing {
namespace {

// Replaces the text files of the base fixture by real modules and the script by the real tool, and
// gives the test a registry file of its own.
class RegistrationFixTest : public InstallerFixture {
  protected:
    void SetUp() override {
        // Must come first: it empties and creates root, and sets the registrationTool that is
        // replaced below.
        InstallerFixture::SetUp();
        const fs::path staged(STAGED_LIBRARY_DIR);
        // The base SetUp has already written a text file here, and copy_file fails on an existing
        // target unless told to overwrite.
        fs::copy_file(staged / "warblex.ocx", root / "work/warblex.ocx",
                      fs::copy_options::overwrite_existing);
        for (const char* module : {"wb_alsa.iom", "wb_Nidaq.iom"})
            fs::copy_file(staged / "IO_Modules" / module, root / "work" / module,
                          fs::copy_options::overwrite_existing);
        settings.registrationTool = REGSVR_PROGRAM;
        // The registry lies under root, so what one test registers is deleted with the folder and
        // cannot satisfy the next test.
        registry = root / "registry";
        ::setenv("WARBLEX_REGISTRY", registry.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("WARBLEX_REGISTRY");
        InstallerFixture::TearDown();
    }
    fs::path registry;
};

TEST_F(RegistrationFixTest, TheMovedControlModuleIsRegisteredUnderItsProgIds) {
    RecordingReporter reporter;
    ASSERT_TRUE(RunFix(settings, reporter)) << ::testing::PrintToString(reporter.memo);
    platform::RegistryKey key;
    std::string error;
    ASSERT_TRUE(platform::RegistryFile(registry.string()).Read(key, &error)) << error;
    for (const char* progId : {"WARBLEX.wbBirdCtrl.1", "WARBLEX.wbBirdEngineCtrl.1"}) {
        SCOPED_TRACE(progId);
        const std::optional<platform::Guid> clsid = platform::ClassIdFromProgId(key, progId);
        ASSERT_TRUE(clsid.has_value());
        // The path must be the one under tui, not work, so registering the module before it is
        // moved would fail here.
        EXPECT_EQ(platform::ServerModulePath(key, *clsid), (root / "tui/warblex.ocx").string());
    }
}

TEST_F(RegistrationFixTest, ADamagedControlModuleFailsTheFix) {
    WriteFile(root / "work/warblex.ocx", "not a shared library");
    RecordingReporter reporter;
    EXPECT_FALSE(RunFix(settings, reporter));
    ASSERT_EQ(reporter.memo.size(), 5u);
    // rfind with start position 0 can match only at the beginning, so this checks the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(reporter.memo[3].rfind("failed regisetring ActivX: ", 0), 0u) << reporter.memo[3];
    EXPECT_TRUE(reporter.information.empty());
    EXPECT_EQ(reporter.errors.size(), 1u);
    platform::RegistryKey key;
    std::string error;
    // The registry must still be readable after the failure; otherwise the missing ProgID below
    // would prove nothing.
    ASSERT_TRUE(platform::RegistryFile(registry.string()).Read(key, &error)) << error;
    EXPECT_FALSE(platform::ClassIdFromProgId(key, "WARBLEX.wbBirdCtrl.1").has_value());
}

}  // namespace
}  // namespace warblex::installer::testing
