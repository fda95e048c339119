#include "jack_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/environment.h"
#include "platform/thread.h"

extern char** environ;

// JACK hands the audio of a port from the client that writes it to the clients that read it
// within one cycle, ordered by its own semaphores in shared memory, which ThreadSanitizer does
// not see. The test's clients run in the test's own process beside the module's, so each
// cycle would look like a race between the test client and the module's process callback.
extern "C" const char* __tsan_default_suppressions() {
    return "race:jacktest::TestClient::Process\n";
}

namespace jacktest {
namespace {

constexpr int kAnswerTries = 200;   // of 50 ms: 10 s for the server to come up
constexpr int kStartAttempts = 20;  // 500 ms apart

bool ServerAnswers() {
    jack_status_t status{};
    jack_client_t* client = jack_client_open("warblex-probe", JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    jack_client_close(client);
    return true;
}

void Quiet(const char*) {}

}  // namespace

JackServer::JackServer() {
    static std::atomic<int> serial{0};
    name_ = "warblex-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    platform::SetEnvironmentVariable("JACK_DEFAULT_SERVER", name_);
    platform::SetEnvironmentVariable("JACK_NO_AUDIO_RESERVATION", "1");
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    for (int attempt = 0; attempt < kStartAttempts && !Start(); ++attempt)
        platform::SleepMs(500);
}

bool JackServer::Start() {
    // A client that does not answer within the timeout is thrown out by the server; without
    // realtime scheduling, on a loaded machine, the default 500 ms is too short.
    std::vector<std::string> args = {
        "jackd", "--no-realtime", "-t", "10000", "-n", name_, "-d", "dummy",
        "-r",    "44100",         "-p", "4096",  "-C", "2",   "-P", "2"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        problem_ = "jackd cannot be run (is jackd2 installed?)";
        return true;  // no use trying again
    }
    pid_ = pid;
    for (int i = 0; i < kAnswerTries; ++i) {
        if (ServerAnswers()) {
            problem_.clear();
            return true;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            problem_ = "jackd -d dummy exited at once";
            return false;
        }
        platform::SleepMs(50);
    }
    Kill();
    problem_ = "jackd -d dummy did not answer within 10 s";
    return true;
}

JackServer::~JackServer() {
    Kill();
    // The semaphores of clients still connected when a server ends stay behind in /dev/shm,
    // named after the server; this server's go with it.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string file = entry.path().filename().string();
        if (file.find("_" + name_ + "_") != std::string::npos)
            std::filesystem::remove(entry.path(), error);
    }
}

void JackServer::Kill() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

TestClient::TestClient(const std::string& name, Role role, std::vector<int16_t> samples,
                       size_t capacity)
    : role_(role), sink_(capacity) {
    for (int16_t sample : samples)
        source_.push_back(static_cast<float>(sample) / 32768.0f);
    client_ = jack_client_open(name.c_str(), JackNoStartServer, &status_);
    if (client_ == nullptr)
        return;
    port_ =
        jack_port_register(client_, role == Role::Source ? "out" : "in", JACK_DEFAULT_AUDIO_TYPE,
                           role == Role::Source ? JackPortIsOutput : JackPortIsInput, 0);
    jack_set_process_callback(client_, &TestClient::Process, this);
    jack_set_xrun_callback(client_, &TestClient::Xrun, this);
    if (port_ == nullptr || jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

TestClient::~TestClient() {
    if (client_ != nullptr) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

std::string TestClient::PortName() const {
    return port_ != nullptr ? jack_port_name(port_) : "";
}

std::vector<int16_t> TestClient::Received() const {
    std::vector<int16_t> samples;
    const size_t count = received_.load();
    for (size_t i = 0; i < count; ++i)
        samples.push_back(static_cast<int16_t>(sink_[i] * 32768.0f));
    return samples;
}

int TestClient::Xrun(void* self) {
    static_cast<TestClient*>(self)->xruns_.fetch_add(1);
    return 0;
}

int TestClient::Process(jack_nframes_t frames, void* self) {
    auto* client = static_cast<TestClient*>(self);
    auto* buffer = static_cast<float*>(jack_port_get_buffer(client->port_, frames));
    if (client->role_ == Role::Source) {
        for (jack_nframes_t i = 0; i < frames; ++i) {
            buffer[i] = client->source_.empty() ? 0.0f : client->source_[client->next_];
            client->next_ = (client->next_ + 1) % std::max<size_t>(client->source_.size(), 1);
        }
        return 0;
    }
    size_t at = client->received_.load();
    for (jack_nframes_t i = 0; i < frames && at < client->sink_.size(); ++i)
        client->sink_[at++] = buffer[i];
    client->received_.store(at);
    return 0;
}

size_t FirstBreakInLoop(const std::vector<int16_t>& got, const std::vector<int16_t>& loop) {
    if (got.empty())
        return 0;
    const auto first = std::find(loop.begin(), loop.end(), got.front());
    if (first == loop.end())
        return 0;
    size_t at = static_cast<size_t>(first - loop.begin());
    for (size_t i = 0; i < got.size(); ++i, at = (at + 1) % loop.size()) {
        if (got[i] != loop[at])
            return i;
    }
    return got.size();
}

}  // namespace jacktest
