#include "host/session_checks.h"

#include "birds/bird_settings.h"

namespace warblex::host {
namespace {

const SessionBird* FindBird(const Session& session, const std::string& name) {
    for (const SessionBird& bird : session.birds) {
        if (bird.name == name)
            return &bird;
    }
    return nullptr;
}

}  // namespace

bool CheckSession(Session& session, SessionError& error) {
    error = SessionError{};
    error.file = session.file;
    auto fail = [&error](int line, const char* key, const std::string& message) {
        error.line = line;
        error.key = key;
        error.message = message;
        return false;
    };
    for (size_t i = 0; i < session.birds.size(); ++i) {
        const SessionBird& bird = session.birds[i];
        for (size_t j = 0; j < i; ++j) {
            if (session.birds[j].name == bird.name) {
                return fail(bird.nameLine, "Name",
                            "two birds are called \"" + bird.name + "\" (the first at line " +
                                std::to_string(session.birds[j].nameLine) + ")");
            }
        }
    }
    for (SessionBird& bird : session.birds) {
        if (!bird.master.empty()) {
            if (bird.master == bird.name)
                return fail(bird.masterLine, "Master", "a bird cannot follow itself");
            if (FindBird(session, bird.master) == nullptr)
                return fail(bird.masterLine, "Master",
                            "no bird of this session is called \"" + bird.master + "\"");
            // Following a master is what the slave recorder does.
            bird.mode |= BirdMode::Slave;
        }
        if (!bird.input)
            return fail(bird.line, "input", "the bird \"" + bird.name + "\" has no input");
        if (!bird.directRecord.empty() && (bird.mode & BirdMode::DirectRecording) == 0)
            return fail(bird.directRecordLine, "DirectRecord",
                        "needs DirectRecording in the bird's Mode");
        if (bird.triggerEvery > 0 && (!bird.output || bird.outputFilePath.empty()))
            return fail(bird.triggerLine, "TriggerEvery", "needs an output and an OutputFilePath");
    }
    return true;
}

}  // namespace warblex::host
