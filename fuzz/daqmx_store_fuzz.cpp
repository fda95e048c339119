// Fuzzes the task store parser of the stand-in NI-DAQmx runtime: any text must give a store or
// an error with a line, never a crash, and a store must keep the parser's promises.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const daqmxsim::StoreParseResult result = daqmxsim::ParseTaskStore(text, "/base");
    if (!result.store) {
        if (result.error.message.empty() || result.error.line < 0) {
            __builtin_trap();
        }
        return 0;
    }
    for (const daqmxsim::TaskConfig& task : result.store->tasks) {
        const bool input = task.direction == daqmxsim::Direction::Input;
        if (task.name.empty() || !(task.rate > 0.0) ||
            (input && task.sources.size() != task.channels.size()) ||
            (!input && !task.sources.empty())) {
            __builtin_trap();
        }
    }
    return 0;
}
