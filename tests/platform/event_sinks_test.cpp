// Event sinks: the order of calls, attaching and detaching while an event is fired, references.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/event_sinks.h"

namespace platform {
namespace {

// A sink that logs "<name>:<dispid>:<first argument>" and may run an action when called.
class LoggingSink final : public Dispatch {
  public:
    LoggingSink(std::string name, std::vector<std::string>& log) : name_(name), log_(log) {}

    HResult QueryInterface(const Guid&, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }
    const TypeDescription* GetTypeInfo() override { return nullptr; }
    HResult GetIdOfName(std::string_view, DispId*) override { return kUnknownName; }
    HResult Invoke(DispId id, uint16_t, std::span<const Variant> arguments, Variant*,
                   uint32_t*) override {
        log_.push_back(name_ + ":" + std::to_string(id) + ":" +
                       std::to_string(arguments[0].AsLong()));
        if (action)
            action();
        return kOk;
    }

    uint32_t references = 1;
    std::function<void()> action;

  private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(EventSinksTest, FiresInAttachOrderAndTakesChangesDuringAnEventFromTheNextOne) {
    std::vector<std::string> log;
    LoggingSink a("a", log), b("b", log), c("c", log);
    EventSinks sinks;
    uint32_t cookieA = 0, cookieB = 0, cookieC = 0;
    ASSERT_EQ(sinks.Advise(&a, &cookieA), kOk);
    ASSERT_EQ(sinks.Advise(&b, &cookieB), kOk);
    EXPECT_NE(cookieA, cookieB);
    EXPECT_EQ(a.references, 2u);
    // While the first event runs, a detaches b and attaches c.
    bool changed = false;
    a.action = [&] {
        if (changed)
            return;
        changed = true;
        EXPECT_EQ(sinks.Unadvise(cookieB), kOk);
        EXPECT_EQ(sinks.Advise(&c, &cookieC), kOk);
    };
    const Variant first[] = {Variant::Long(3)};
    sinks.Fire(1, first);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1:3", "b:1:3"}));
    EXPECT_EQ(b.references, 1u);  // let go once its call was done
    const Variant second[] = {Variant::Long(4)};
    sinks.Fire(1, second);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1:3", "b:1:3", "a:1:4", "c:1:4"}));

    EXPECT_EQ(sinks.Unadvise(cookieB), kInvalidArgument);
    EXPECT_EQ(sinks.Advise(nullptr, &cookieB), kPointer);
    sinks.Clear();
    EXPECT_EQ(sinks.Count(), 0u);
    EXPECT_EQ(a.references, 1u);
    EXPECT_EQ(c.references, 1u);
}

}  // namespace
}  // namespace platform
