// Every dispatch method of both controls as a table of good and bad calls, in order on one
// control; the dispatch maps against the type library; names; calls from another thread.
#include <gtest/gtest.h>

#include <thread>

#include "control/type_library.h"
#include "control_fixture.h"
#include "fixture_config.h"
#include "iomodule/io_module_catalogue.h"

namespace warblex::testing {
namespace {

namespace fs = std::filesystem;
using platform::DispId;
using platform::HResult;
using platform::Variant;
namespace invoke = platform::invoke_flags;

// One call and what it must give. Rows are filled by position, so a row that sets argumentError or
// flags must also write a result, as {} when the call fails.
struct CallRow {
    const char* what;
    DispId id;
    std::vector<Variant> arguments;
    HResult answer;
    Variant result = {};          // when the call succeeds
    uint32_t argumentError = 99;  // for a failed conversion: the argument's position
    uint16_t flags = invoke::kMethod;
};

// Rows run in order on the same control, so a row may rely on what earlier ones set, and moving or
// removing one can break those after it.
void RunTable(platform::Dispatch& control, const std::vector<CallRow>& table) {
    for (const CallRow& row : table) {
        SCOPED_TRACE(row.what);
        // Both outputs start with marker values. A refused call must leave the text "untouched" in
        // place, and 99 must survive unless an argument failed to convert.
        Variant result = Variant::String("untouched");
        uint32_t argumentError = 99;
        const HResult answer =
            control.Invoke(row.id, row.flags, row.arguments, &result, &argumentError);
        EXPECT_EQ(answer, row.answer) << platform::ResultText(answer);
        // A method without a result expects an empty Variant on success, so the marker must be
        // overwritten even then.
        const Variant expected =
            answer == platform::kOk ? row.result : Variant::String("untouched");
        EXPECT_EQ(result, expected);
        EXPECT_EQ(argumentError, row.argumentError);
    }
}

Variant L(int32_t v) {
    return Variant::Long(v);
}
Variant S(const char* v) {
    return Variant::String(v);
}

// The threshold shows how rows build on each other: it starts at 30000, is set to 1234, and must
// still read 1234 after the text "x" and 3e9, which is above the int32 limit of 2147483647, are
// refused. An id given as 6.4 is rounded to 6 and reads 5000. Error positions count from 0 in the
// order written here, so a bad second argument reports 1.
TEST(BirdDispatchTest, EveryMethodWithGoodAndBadCalls) {
    auto bird = MakeControl<control::CwbBirdCtrl>(control::kClsidWbBird);
    ASSERT_TRUE(bird);
    const HResult ok = platform::kOk;
    const std::vector<CallRow> table = {
        {"GetLongValue default threshold", 1, {L(2)}, ok, L(30000)},
        {"a short id converts", 1, {Variant::Short(3)}, ok, L(1000)},
        {"a double id rounds", 1, {Variant::Double(6.4)}, ok, L(5000)},
        {"unlisted long id", 1, {L(30)}, ok, L(-1)},
        {"GetLongValue without id", 1, {}, platform::kBadParameterCount},
        {"GetLongValue with two", 1, {L(2), L(3)}, platform::kBadParameterCount},
        {"text for an id", 1, {S("2")}, platform::kTypeMismatch, {}, 0},
        {"empty for an id", 1, {Variant()}, platform::kTypeMismatch, {}, 0},
        {"SetLongValue", 3, {L(2), L(1234)}, ok},
        {"the set is seen", 1, {L(2)}, ok, L(1234)},
        {"SetLongValue read-only id", 3, {L(18), L(7)}, ok},
        {"read-only id unchanged", 1, {L(18)}, ok, L(0)},
        {"SetLongValue text value", 3, {L(2), S("x")}, platform::kTypeMismatch, {}, 1},
        {"SetLongValue too big", 3, {L(2), Variant::Double(3e9)}, platform::kOverflow, {}, 1},
        {"threshold still set", 1, {L(2)}, ok, L(1234)},
        {"GetStringValue name", 2, {L(5)}, ok, S("")},
        {"SetStringValue name", 4, {L(5), S("Robin")}, ok},
        {"name read back", 2, {L(5)}, ok, S("Robin")},
        {"SetStringValue number", 4, {L(5), L(3)}, platform::kTypeMismatch, {}, 1},
        {"unlisted string id", 2, {L(13)}, ok, S("")},
        {"SetFloatValue", 8, {L(0), Variant::Float(2.5f)}, ok},
        {"GetFloatValue", 9, {L(0)}, ok, Variant::Float(2.5f)},
        {"SetFloatValue from a long", 8, {L(0), L(3)}, ok},
        {"long became float", 9, {L(0)}, ok, Variant::Float(3.0f)},
        {"SetFloatValue too big", 8, {L(0), Variant::Double(1e300)}, platform::kOverflow, {}, 1},
        {"unlisted float id", 9, {L(7)}, ok, Variant::Float(0.0f)},
        {"SetDoubleValue", 10, {L(0), Variant::Double(5.0)}, ok},
        {"GetDoubleValue", 11, {L(0)}, ok, Variant::Double(0.0)},
        {"GetDoubleValue any id", 11, {L(-7)}, ok, Variant::Double(0.0)},
        {"SetDoubleValue wrong count", 10, {L(0)}, platform::kBadParameterCount},
        {"TriggerSound", 7, {}, ok},
        {"TriggerSound with an argument", 7, {L(1)}, platform::kBadParameterCount},
        {"ConfigureAudioSource", 5, {}, ok},
        {"ConfigureAudioTarget", 6, {}, ok},
        {"InvokeConfigureDlg", 12, {}, ok},
        {"InvokeConfigureDlg with an argument", 12, {S("x")}, platform::kBadParameterCount},
        {"AboutBox with an argument",
         platform::kDispIdAboutBox,
         {L(1)},
         platform::kBadParameterCount},
        {"dispatch id 0", 0, {}, platform::kMemberNotFound},
        {"dispatch id 13", 13, {L(1)}, platform::kMemberNotFound},
        {"read like a property", 1, {L(2)}, ok, L(1234), 99, invoke::kPropertyGet},
        {"assigned like a property",
         1,
         {L(2)},
         platform::kMemberNotFound,
         {},
         99,
         invoke::kPropertyPut},
        {"no kind of call", 1, {L(2)}, platform::kMemberNotFound, {}, 99, 0},
    };
    // Must exist before the table runs, because the calls to ids 5, 6 and 12 would otherwise wait
    // in their dialogs for ever.
    ModalDialogCloser closer;  // the configuration sheets are modal
    RunTable(*bird, table);
    // One dialog for each of the three good calls. The InvokeConfigureDlg and AboutBox rows with a
    // surplus argument must be refused before any dialog opens, or the count would be higher.
    EXPECT_EQ(closer.Closed(), 3);
}

// Gives the engine a catalogue loaded from the fixture folder, without a site or sink: the engine
// here is only called, not embedded.
class EngineDispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = FreshTestRoot("wbdispatch");
        folder.InstallGood();
        // The catalogue is shared by the whole process, so what an earlier test loaded is dropped
        // before the fixture folder is read.
        IoModuleCatalogue::Instance().UnloadAll();
        IoModuleCatalogue::Instance().LoadFrom(folder.Base());
    }
    // The engine is a local of the test body and is released before this runs, so no control
    // outlives the unloading.
    void TearDown() override {
        IoModuleCatalogue::Instance().UnloadAll();
        fs::remove_all(root);
    }
    fs::path root;
    fixture::ModuleFolder folder;
};

// The setters answer kOk yet change nothing, which the rows after them show by reading the state
// and version again. StartEngine and the two dialog methods appear only with a wrong argument
// count, so the engine is not started and no dialog needs closing.
TEST_F(EngineDispatchTest, EveryMethodWithGoodAndBadCalls) {
    auto engine = MakeControl<control::CwbBirdEngineCtrl>(control::kClsidWbBirdEngine);
    ASSERT_TRUE(engine);
    const HResult ok = platform::kOk;
    // The path lies in the fresh folder, so no file has this name when the table starts and the
    // last check can tell whether a call made one.
    const std::string saved = (root / "saved.becfg").string();
    const std::vector<CallRow> table = {
        {"state", 1, {L(1)}, ok, L(0)},
        {"other long id", 1, {L(0)}, ok, L(-1)},
        {"version text", 2, {L(4)}, ok, S("Warblex 4.11")},
        {"other text id", 2, {L(0)}, ok, S(" ")},
        {"SetLongValue changes nothing", 3, {L(1), L(1)}, ok},
        {"state unchanged", 1, {L(1)}, ok, L(0)},
        {"SetStringValue changes nothing", 4, {L(4), S("x")}, ok},
        {"version unchanged", 2, {L(4)}, ok, S("Warblex 4.11")},
        {"SaveConfiguration", 5, {Variant::String(saved)}, ok, Variant::Short(0)},
        {"LoadConfiguration", 6, {Variant::String(saved)}, ok, Variant::Short(0)},
        {"SaveConfiguration of a number", 5, {L(1)}, platform::kTypeMismatch, {}, 0},
        {"LoadConfiguration without path", 6, {}, platform::kBadParameterCount},
        {"StopEngine while stopped", 8, {}, ok, L(0)},
        {"StartEngine with an argument", 7, {L(1)}, platform::kBadParameterCount},
        {"InvokeLoadDlg with an argument", 9, {L(1)}, platform::kBadParameterCount},
        {"InvokeSaveDlg with an argument", 10, {S("a")}, platform::kBadParameterCount},
        {"dispatch id 11", 11, {}, platform::kMemberNotFound},
        {"dispatch id -552 with an argument",
         platform::kDispIdAboutBox,
         {L(0)},
         platform::kBadParameterCount},
    };
    RunTable(*engine, table);
    // SaveConfiguration and LoadConfiguration both answered 0 for this path, the load although
    // there was nothing to read.
    EXPECT_FALSE(fs::exists(saved));  // neither method touches a file
}

// The dispatch maps bind exactly the members of the type library, with their types.
template <typename Control>
void ExpectMapMatches(const char* interfaceName) {
    // Entries are compared by position, so the map must list its members in the same order as the
    // type library and not merely hold the same set.
    SCOPED_TRACE(interfaceName);
    const platform::TypeDescription* type =
        platform::FindTypeByName(control::WarblexTypeLibrary(), interfaceName);
    ASSERT_NE(type, nullptr);
    const auto map = Control::DispatchMap();
    // Equal lengths are required before the loop, which uses one index for both lists. The
    // parameter count below guards the inner loop in the same way.
    ASSERT_EQ(map.size(), type->functions.size());
    for (size_t i = 0; i < map.size(); ++i) {
        const platform::FunctionDescription& function = type->functions[i];
        SCOPED_TRACE(function.name);
        EXPECT_EQ(map[i].id, function.dispId);
        EXPECT_EQ(map[i].result, function.result);
        ASSERT_EQ(map[i].parameterCount, function.parameters.size());
        for (size_t p = 0; p < map[i].parameterCount; ++p)
            EXPECT_EQ(map[i].parameters[p], function.parameters[p].type);
    }
}

TEST(DispatchMapTest, MapsMatchTheTypeLibrary) {
    // A failed ASSERT inside the helper leaves only the helper, so the second control is checked
    // even when the first one fails.
    ExpectMapMatches<control::CwbBirdCtrl>("_DwbBird");
    ExpectMapMatches<control::CwbBirdEngineCtrl>("_DwbBirdEngine");
}

// Names match without regard to case. StartEngine belongs to the engine control, so the bird must
// not know it, and an empty name is unknown as well.
TEST(DispatchNamesTest, NamesGiveTheirIdsInAnyCase) {
    auto bird = MakeControl<control::CwbBirdCtrl>(control::kClsidWbBird);
    struct Row {
        const char* name;
        HResult answer;
        DispId id;
    };
    const Row table[] = {
        {"GetLongValue", platform::kOk, 1},
        {"getdoublevalue", platform::kOk, 11},
        {"ABOUTBOX", platform::kOk, -552},
        {"StartEngine", platform::kUnknownName, -1},
        {"BirdNotification", platform::kUnknownName, -1},
        {"", platform::kUnknownName, -1},
    };
    for (const Row& row : table) {
        // Starts at a value no row expects, so a lookup that fails must really write -1 and cannot
        // pass by leaving id alone.
        DispId id = 1234;
        EXPECT_EQ(bird->GetIdOfName(row.name, &id), row.answer) << row.name;
        EXPECT_EQ(id, row.id) << row.name;
    }
}

// The control is made on the test's thread and called from a second one. The same call, reading
// long value 2, succeeds in the bird's table above, so only the thread can be the reason for the
// refusal.
TEST(DispatchThreadTest, ACallFromAnotherThreadIsRefused) {
    auto bird = MakeControl<control::CwbBirdCtrl>(control::kClsidWbBird);
    // Starts as kOk, so the test fails if the other thread never stores an answer.
    HResult answer = platform::kOk;
    std::thread other([&] {
        const Variant id[] = {L(2)};
        Variant result;
        answer = bird->Invoke(1, invoke::kMethod, id, &result, nullptr);
    });
    // The join comes before the check, so the answer is written and no longer shared when it is
    // read.
    other.join();
    EXPECT_EQ(answer, platform::kWrongThread);
}

}  // namespace
}  // namespace warblex::testing
