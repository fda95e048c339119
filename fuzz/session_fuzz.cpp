// Fuzzes the host's session file parser (syntax, keys and types; no IO module is involved):
// any text must give a session or an error naming the file, never a crash, and a session must
// keep the parser's promises.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "birds/bird_settings.h"
#include "host/session_keys.h"
#include "host/session_parser.h"

namespace {

using warblex::host::DeviceChoice;
using warblex::host::Session;
using warblex::host::SessionBird;
using warblex::host::SessionError;

// The parser gets its text from memory, and this path serves as the expected value for the file
// named in errors and sessions. The folder literal checked after a successful parse is its parent,
// so the two must change together.
const std::string kPath = "/sessions/fuzz/session.toml";

// Aborts instead of using assert, so the checks still run when NDEBUG is defined.
void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

void CheckDevice(const DeviceChoice& choice) {
    Check(!choice.module.empty() && !choice.device.empty());
    // The index must be non-negative only when the choice was made by index; otherwise its value
    // is not checked.
    Check(!choice.format.byIndex || choice.format.index >= 0);
    Check(!choice.channel || !choice.channel->byIndex || choice.channel->index >= 0);
}

void CheckBird(const SessionBird& bird) {
    Check(!bird.name.empty());
    Check(bird.mode >= 0 && bird.mode <= warblex::host::kAllModeBits);
    Check(bird.line > 0);
    // An unset folder and one set to an empty text both pass; a relative one such as "tmp" aborts.
    for (const auto* folder : {&bird.tempPath, &bird.completedPath}) {
        if (*folder && !(*folder)->empty())
            Check(IsAbsolute(**folder));
    }
    Check(bird.outputFilePath.empty() || IsAbsolute(bird.outputFilePath));
    Check(bird.outputFilePath.size() <= warblex::kMaxOutputFilePathLength);
    Check(bird.triggerEvery >= 0);
    // Spans cannot be empty or reversed: on 0, off 1 passes, while on 5, off 5 aborts.
    for (const auto& span : bird.directRecord)
        Check(span.on >= 0 && span.off > span.on);
    if (bird.input)
        CheckDevice(*bird.input);
    if (bird.output) {
        CheckDevice(*bird.output);
        Check(!bird.output->channel);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Session session;
    SessionError error;
    if (!warblex::host::ParseSessionText(text, kPath, session, error)) {
        Check(!error.message.empty() && error.file == kPath && error.line >= 0);
        Check(!error.Text().empty());
        return 0;
    }
    Check(session.file == kPath && session.folder == "/sessions/fuzz");
    Check(IsAbsolute(session.tempFolder) && IsAbsolute(session.completedFolder));
    Check(session.taskStore.empty() || IsAbsolute(session.taskStore));
    // Text that defines no bird, such as empty input, must therefore take the error branch above.
    Check(!session.birds.empty());
    for (const SessionBird& bird : session.birds)
        CheckBird(bird);
    return 0;
}
