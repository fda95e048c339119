/*
 * Joins one JACK port to a ring that JACK's process thread works from one end and a module thread
 * from the other. Open prepares everything the callbacks touch before it activates the client, and
 * connects last. The two threads otherwise share just atomic flags and counters. Close stops the
 * callbacks before it frees the ring.
 */
#include "modules/jack/jack_port_client.h"

#include <algorithm>

namespace jackmod {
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
    cycles_.store(0);
    jack_status_t status{};
    client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr)
        return false;
    const bool capture = role == Role::Capture;
    port_ = jack_port_register(client_, capture ? "in" : "out", JACK_DEFAULT_AUDIO_TYPE,
                               capture ? JackPortIsInput : JackPortIsOutput, 0);
    // Process uses ring_ without a null check, so the ring must exist before jack_activate.
    ring_ = std::make_unique<SampleRing>(ringSamples);
    if (port_ == nullptr ||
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
    // JACK connects ports of active clients only, and may have changed the client name to make it
    // unique, so the full port name is asked for here. jack_connect takes the source first, hence
    // the swapped arguments.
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
    ring_.reset();
}

size_t JackPortClient::Available() const {
    if (ring_ == nullptr)
        return 0;
    return role_ == Role::Capture ? ring_->ReadSpace() : ring_->WriteSpace();
}

size_t JackPortClient::Take(float* samples, size_t count) {
    return ring_ != nullptr ? ring_->Read(samples, count) : 0;
}

size_t JackPortClient::Put(const float* samples, size_t count) {
    return ring_ != nullptr ? ring_->Write(samples, count) : 0;
}

bool JackPortClient::Drained() const {
    // A pending flush counts as not drained even when the ring is empty; otherwise it could still
    // be set when the next sound arrives and discard its first samples.
    return ring_ == nullptr || (ring_->ReadSpace() == 0 && !flush_.load());
}

int JackPortClient::Process(jack_nframes_t frames, void* self) {
    auto* client = static_cast<JackPortClient*>(self);
    auto* buffer = static_cast<float*>(jack_port_get_buffer(client->port_, frames));
    SampleRing& ring = *client->ring_;
    if (client->role_ == Role::Capture) {
        const size_t written = ring.Write(buffer, frames);
        // With 1024 frames and room for 1000, the last 24 are dropped and counted.
        if (written < frames)
            client->lost_.fetch_add(frames - written, std::memory_order_relaxed);
        return 0;
    }
    if (client->flush_.load()) {
        // A null target moves the read position without copying. The flag is cleared afterwards,
        // so Drained cannot report true before the old samples are gone.
        ring.Read(nullptr, ring.ReadSpace());
        client->flush_.store(false);
    }
    const size_t read = ring.Read(buffer, frames);
    // The port buffer may hold old data, so the part the ring could not fill is silenced: 100
    // samples read of 256 leave 156 zeros.
    std::fill(buffer + read, buffer + frames, 0.0f);
    client->cycles_.fetch_add(1, std::memory_order_release);
    return 0;
}

int JackPortClient::Xrun(void* self) {
    static_cast<JackPortClient*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void JackPortClient::Shutdown(void* self) {
    // Just sets the flag; the client itself is released later by Close.
    static_cast<JackPortClient*>(self)->gone_.store(true);
}

}  // namespace jackmod
