/*
 * Judges a parsed session as a whole and turns the first problem into a SessionError. CheckSession
 * works on the data alone: names first, because masters are looked up by name, then each bird's
 * own keys, then rings of masters, then recordings that would collide, and at last the active
 * hours. It also changes the session, as a bird with a master gains the Slave bit.
 * CheckSessionFiles holds the session against the disk, taking each bird's folders from
 * BirdTempPath and BirdCompletedPath, which the collision test uses too. Both clear the error
 * before they start.
 */
#include "host/session_checks.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "birds/bird_settings.h"
#include "host/active_hours_checks.h"
#include "host/sound_file_check.h"
#include "platform/path_check.h"
#include "platform/read_only_file.h"
#include "recording/file_naming.h"

namespace warblex::host {
namespace {

// The longest path the system takes (PATH_MAX, with its terminating NUL).
constexpr size_t kMaxPathBytes = 4095;

// Gives the first bird with that name, as a pointer into session.birds that holds until the vector
// changes. Names are unique once the first loop of CheckSession has passed.
const SessionBird* FindBird(const Session& session, const std::string& name) {
    for (const SessionBird& bird : session.birds) {
        if (bird.name == name)
            return &bird;
    }
    return nullptr;
}

bool Fail(SessionError& error, int line, const char* key, const std::string& message) {
    error.line = line;
    error.key = key;
    error.message = message;
    return false;
}

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// A ring of masters through `start`, as "A" -> "B" -> "A"; empty when the masters that `start`
// follows end at a bird without one. Every master is known to exist here.
std::string MasterRingThrough(const Session& session, const SessionBird& start) {
    std::string ring = Quoted(start.name);
    const SessionBird* bird = &start;
    // A ring through `start` closes after at most as many steps as there are birds, so the bound
    // also ends a walk caught in a ring further on. With C -> A -> B -> A, the walk from C takes
    // three steps and gives up; the walk from A closes after two.
    for (size_t steps = 0; steps < session.birds.size(); ++steps) {
        if (bird->master.empty())
            return {};
        bird = FindBird(session, bird->master);
        ring += " -> " + Quoted(bird->name);
        // Compares addresses, which works because FindBird points into the same vector that
        // `start` comes from.
        if (bird == &start)
            return ring;
    }
    return {};  // a ring that does not pass through `start`
}

std::string MinutesAndSeconds(double seconds) {
    char text[64];
    // Rounds down so that the seconds do not reach 60: 125.7 gives "2 min 05 s", and 59.9 gives "0
    // min 59 s".
    std::snprintf(text, sizeof text, "%.0f min %02.0f s", std::floor(seconds / 60),
                  std::floor(std::fmod(seconds, 60)));
    return text;
}

bool CheckSoundFile(const SessionBird& bird, SessionError& error) {
    const std::string& path = bird.outputFilePath;
    if (path.empty() || !platform::PathExists(path))
        return true;  // a missing sound is the engine's to report when it would play
    platform::ReadOnlyFile file;
    if (!file.Open(path)) {
        return Fail(error, bird.line, "OutputFilePath",
                    path + " is not a regular file that can be read");
    }
    double seconds = 0;
    // A file whose length WavFileSeconds cannot tell passes: only a known length is held against
    // the limit.
    if (WavFileSeconds(path, seconds) && seconds > kMaxStimulusSeconds) {
        return Fail(error, bird.line, "OutputFilePath",
                    path + " plays for " + MinutesAndSeconds(seconds) + "; a stimulus may last " +
                        "at most " + MinutesAndSeconds(kMaxStimulusSeconds));
    }
    return true;
}

}  // namespace

// Only a missing TempPath takes the default. One given as "" is a value, so it comes back empty,
// and the checks below test for that.
std::string BirdTempPath(const Session& session, const SessionBird& bird) {
    return bird.tempPath.value_or(session.tempFolder + "/" + SafeFileNamePart(bird.name));
}

std::string BirdCompletedPath(const Session& session, const SessionBird& bird) {
    return bird.completedPath.value_or(session.completedFolder + "/" + SafeFileNamePart(bird.name));
}

bool CheckSession(Session& session, SessionError& error) {
    error = SessionError{};
    error.file = session.file;
    for (size_t i = 0; i < session.birds.size(); ++i) {
        const SessionBird& bird = session.birds[i];
        // Measures the name as it will stand in the file name, since SafeFileNamePart can make it
        // longer: "." becomes "_.".
        if (SafeFileNamePart(bird.name).size() > kMaxBirdNameBytes) {
            return Fail(error, bird.nameLine, "Name",
                        "the name is " + std::to_string(bird.name.size()) +
                            " bytes long; recording file names are made of it, so it may have "
                            "at most " +
                            std::to_string(kMaxBirdNameBytes));
        }
        for (size_t j = 0; j < i; ++j) {
            if (session.birds[j].name == bird.name) {
                return Fail(error, bird.nameLine, "Name",
                            "two birds are called " + Quoted(bird.name) + " (the first at line " +
                                std::to_string(session.birds[j].nameLine) + ")");
            }
        }
    }
    for (SessionBird& bird : session.birds) {
        if (!bird.master.empty()) {
            if (bird.master == bird.name)
                return Fail(error, bird.masterLine, "Master", "a bird cannot follow itself");
            // MasterRingThrough follows masters without testing for null, so an unknown one has to
            // be refused here.
            if (FindBird(session, bird.master) == nullptr)
                return Fail(error, bird.masterLine, "Master",
                            "no bird of this session is called " + Quoted(bird.master));
            // Following a master is what the slave recorder does.
            bird.mode |= BirdMode::Slave;
        }
        if (!bird.input)
            return Fail(error, bird.line, "input",
                        "the bird " + Quoted(bird.name) + " has no input");
        if (!bird.directRecord.empty() && (bird.mode & BirdMode::DirectRecording) == 0)
            return Fail(error, bird.directRecordLine, "DirectRecord",
                        "needs DirectRecording in the bird's Mode");
        if (bird.triggerEvery > 0 && (!bird.output || bird.outputFilePath.empty()))
            return Fail(error, bird.triggerLine, "TriggerEvery",
                        "needs an output and an OutputFilePath");
    }
    // Runs after all masters are known to exist. A bird that merely leads into a ring yields an
    // empty text; the first bird in the list that is part of the ring is the one reported.
    for (const SessionBird& bird : session.birds) {
        const std::string ring = MasterRingThrough(session, bird);
        if (!ring.empty()) {
            return Fail(error, bird.masterLine, "Master",
                        "the birds follow each other in a ring (" + ring +
                            "); one of them must have no Master");
        }
    }
    // Birds whose names give one file name ("a/b" and "a_b") would overwrite each other's
    // recordings in a folder they share.
    for (size_t i = 0; i < session.birds.size(); ++i) {
        const SessionBird& bird = session.birds[i];
        if ((bird.mode & BirdMode::MonitorOnly) != 0)
            continue;
        for (size_t j = 0; j < i; ++j) {
            const SessionBird& other = session.birds[j];
            if ((other.mode & BirdMode::MonitorOnly) != 0 ||
                SafeFileNamePart(other.name) != SafeFileNamePart(bird.name))
                continue;
            const std::string temp = BirdTempPath(session, bird);
            const std::string completed = BirdCompletedPath(session, bird);
            // Two empty paths are no shared folder, so they do not count as a clash.
            const bool sharesTemp = !temp.empty() && temp == BirdTempPath(session, other);
            const bool sharesCompleted =
                !completed.empty() && completed == BirdCompletedPath(session, other);
            if (sharesTemp || sharesCompleted) {
                return Fail(error, bird.nameLine, "Name",
                            "the birds " + Quoted(other.name) + " (line " +
                                std::to_string(other.nameLine) + ") and " + Quoted(bird.name) +
                                " would write files of the same names into " +
                                (sharesTemp ? temp : completed) + "; rename one of them");
            }
        }
    }
    return ResolveActiveHours(session, error);
}

bool CheckSessionFiles(const Session& session, SessionError& error) {
    error = SessionError{};
    error.file = session.file;
    if (!session.taskStore.empty()) {
        platform::ReadOnlyFile store;
        if (!platform::PathExists(session.taskStore))
            return Fail(error, 0, "TaskStore", "no such file: " + session.taskStore);
        if (!store.Open(session.taskStore))
            return Fail(error, 0, "TaskStore",
                        session.taskStore + " is not a regular file that can be read");
    }
    for (const SessionBird& bird : session.birds) {
        if (!CheckSoundFile(bird, error))
            return false;
        if ((bird.mode & BirdMode::MonitorOnly) != 0)
            continue;
        // The longest name a recording can get: September is the longest month name, and the
        // number at the end has eight digits. kMaxBirdNameBytes counts the same 31 bytes after the
        // name, so the two belong together.
        const std::string recording =
            "/" + SafeFileNamePart(bird.name) + "_September_30_2026_86399999.wav";
        for (const char* key : {"TempPath", "CompletedPath"}) {
            const std::string folder =
                key[0] == 'T' ? BirdTempPath(session, bird) : BirdCompletedPath(session, bird);
            if (folder.empty())
                continue;  // the engine leaves such a bird out, with its notification
            // A folder of 4000 bytes and a bird called "owl" make 4000 + 1 + 3 + 31 = 4035 bytes,
            // which fits.
            if (folder.size() + recording.size() > kMaxPathBytes)
                return Fail(error, bird.line, key,
                            "the folder " + folder + " is too long for the recordings' paths");
            const std::string problem = platform::FolderWriteProblem(folder);
            if (!problem.empty())
                return Fail(error, bird.line, key,
                            "the folder " + folder + " cannot be used: " + problem);
        }
    }
    return true;
}

}  // namespace warblex::host
