/*
 * Gives the fault tests their scratch folder, their checks on recorded files and their control of
 * child processes. The WAV check reads the header bytes raw first, then has libsndfile read the
 * samples, so both views must agree. A child is started and waited for in separate steps, which
 * lets a test act on it while it runs.
 */
#include "fault_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

extern char** environ;

namespace warblex::faults {

// Must be called inside a running test, since current_test_info() is null otherwise.
fs::path FreshTestRoot() {
    const fs::path root =
        fs::temp_directory_path() /
        ("wbfaults-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
         std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

RawHeader ReadRawHeader(const fs::path& path) {
    RawHeader header;
    std::ifstream in(path, std::ios::binary);
    char bytes[44];
    if (!in.read(bytes, sizeof bytes))
        return header;
    // Little-endian; going through uint8_t keeps a byte such as 0x88 from widening to 0xFFFFFF88.
    auto u32 = [&](int at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    header.read = std::string(bytes, 4) == "RIFF" && std::string(bytes + 36, 4) == "data";
    header.riffSize = u32(4);
    header.dataSize = u32(40);
    return header;
}

size_t FirstRampBreak(const std::vector<int16_t>& samples) {
    for (size_t i = 1; i < samples.size(); ++i) {
        // The ramp may start anywhere; 32767 is followed by 32768 % 32768 = 0, never by a negative
        // sample.
        if (samples[i] != static_cast<int16_t>((samples[i - 1] + 1) % 32768))
            return i;
    }
    return samples.size();
}

bool IsCompleteWav(const fs::path& path) {
    const RawHeader header = ReadRawHeader(path);
    const uint64_t length = fs::file_size(path);
    // For 44100 samples: dataSize 88200, riffSize 88236, file length 88244.
    if (!header.read || length < 44 || header.dataSize != length - 44 ||
        header.riffSize != header.dataSize + 36 || header.dataSize % 2 != 0) {
        return false;
    }
    const SndfileContents contents = ReadWithSndfile(path);
    return contents.opened && contents.samples.size() == header.dataSize / 2;
}

int StartChild(const std::vector<std::string>& argv, const fs::path& output) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Actions run in order, so descriptor 1 is already the output file when 2 is made its copy.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

int WaitChild(int pid) {
    int status = 0;
    // A pid of -1 would make waitpid take any child, so a failed start is turned away first.
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunChild(const std::vector<std::string>& argv, const fs::path& output) {
    return WaitChild(StartChild(argv, output));
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace warblex::faults
