#include "modules/jack/jack_port_client.h"

#include <algorithm>
#include <cstring>

namespace jackmod {
namespace {

constexpr size_t kSampleBytes = sizeof(float);

// Whole samples only: the ring counts bytes.
size_t WholeSamples(size_t bytes) {
    return bytes / kSampleBytes;
}

}  // namespace

JackPortClient::~JackPortClient() {
    Close();
}

bool JackPortClient::Open(const std::string& clientName, Role role, const std::string& peerPort,
                          size_t ringSamples) {
    Close();
    role_ = role;
    gone_.store(false);
    flush_.store(false);
    lost_.store(0);
    xruns_.store(0);
    jack_status_t status{};
    client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr)
        return false;
    const bool capture = role == Role::Capture;
    port_ = jack_port_register(client_, capture ? "in" : "out", JACK_DEFAULT_AUDIO_TYPE,
                               capture ? JackPortIsInput : JackPortIsOutput, 0);
    ring_ = jack_ringbuffer_create(ringSamples * kSampleBytes + 1);
    if (port_ == nullptr || ring_ == nullptr ||
        jack_set_process_callback(client_, &JackPortClient::Process, this) != 0) {
        Close();
        return false;
    }
    jack_on_shutdown(client_, &JackPortClient::Shutdown, this);
    jack_set_xrun_callback(client_, &JackPortClient::Xrun, this);
    if (jack_activate(client_) != 0) {
        Close();
        return false;
    }
    const char* own = jack_port_name(port_);
    const int connected = capture ? jack_connect(client_, peerPort.c_str(), own)
                                  : jack_connect(client_, own, peerPort.c_str());
    if (connected != 0) {
        Close();
        return false;
    }
    return true;
}

void JackPortClient::Close() {
    if (client_ != nullptr) {
        // After the server went away only the close is left to do.
        if (!gone_.load())
            jack_deactivate(client_);
        jack_client_close(client_);
        client_ = nullptr;
        port_ = nullptr;
    }
    if (ring_ != nullptr) {
        jack_ringbuffer_free(ring_);
        ring_ = nullptr;
    }
}

size_t JackPortClient::Available() const {
    if (ring_ == nullptr)
        return 0;
    return WholeSamples(role_ == Role::Capture ? jack_ringbuffer_read_space(ring_)
                                               : jack_ringbuffer_write_space(ring_));
}

size_t JackPortClient::Take(float* samples, size_t count) {
    const size_t n = std::min(count, Available());
    if (n == 0)
        return 0;
    return WholeSamples(
        jack_ringbuffer_read(ring_, reinterpret_cast<char*>(samples), n * kSampleBytes));
}

size_t JackPortClient::Put(const float* samples, size_t count) {
    const size_t n = std::min(count, Available());
    if (n == 0)
        return 0;
    return WholeSamples(
        jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(samples), n * kSampleBytes));
}

bool JackPortClient::Drained() const {
    return ring_ == nullptr || (jack_ringbuffer_read_space(ring_) < kSampleBytes && !flush_.load());
}

int JackPortClient::Process(jack_nframes_t frames, void* self) {
    auto* client = static_cast<JackPortClient*>(self);
    auto* buffer = static_cast<float*>(jack_port_get_buffer(client->port_, frames));
    const size_t bytes = frames * kSampleBytes;
    if (client->role_ == Role::Capture) {
        const size_t room = WholeSamples(jack_ringbuffer_write_space(client->ring_)) * kSampleBytes;
        const size_t written = jack_ringbuffer_write(
            client->ring_, reinterpret_cast<const char*>(buffer), std::min(bytes, room));
        if (written < bytes)
            client->lost_.fetch_add(WholeSamples(bytes - written), std::memory_order_relaxed);
        return 0;
    }
    if (client->flush_.load()) {
        jack_ringbuffer_read_advance(client->ring_, jack_ringbuffer_read_space(client->ring_));
        client->flush_.store(false);
    }
    const size_t ready = WholeSamples(jack_ringbuffer_read_space(client->ring_)) * kSampleBytes;
    const size_t read = jack_ringbuffer_read(client->ring_, reinterpret_cast<char*>(buffer),
                                             std::min(bytes, ready));
    std::memset(reinterpret_cast<char*>(buffer) + read, 0, bytes - read);
    return 0;
}

int JackPortClient::Xrun(void* self) {
    static_cast<JackPortClient*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void JackPortClient::Shutdown(void* self) {
    static_cast<JackPortClient*>(self)->gone_.store(true);
}

}  // namespace jackmod
