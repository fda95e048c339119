#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "modules/jack/sample_ring.h"

namespace jackmod {

// A JACK client of the module's own with one port, connected to one port of another client,
// and the lock-free ring of float samples between JACK's process thread and a thread of the
// module.
//
// Capture: the process callback copies the port's samples into the ring (samples that find no
// room are counted as lost); the module thread takes them out. Playback: the module thread puts
// samples in; the process callback copies them to the port and plays silence when the ring is
// empty (or while a flush is asked for, emptying the ring). The process callback does nothing
// else: no lock, no allocation, no wait.
//
// The server going away (killed, stopped) is seen through JACK's shutdown callback: Gone()
// turns true and nothing more moves through the ring.
class JackPortClient {
  public:
    enum class Role { Capture, Playback };

    JackPortClient() = default;
    ~JackPortClient();  // Close()
    JackPortClient(const JackPortClient&) = delete;
    JackPortClient& operator=(const JackPortClient&) = delete;

    // Opens a client named after `clientName` (JACK makes it unique), registers its port,
    // makes a ring of `ringSamples`, activates and connects to `peerPort`. False, with
    // everything undone, when any step fails (no server, no such port).
    bool Open(const std::string& clientName, Role role, const std::string& peerPort,
              size_t ringSamples);
    void Close();
    bool IsOpen() const { return client_ != nullptr; }

    // Module thread. Capture: samples ready to be taken; playback: room to put samples.
    size_t Available() const;
    size_t Take(float* samples, size_t count);
    size_t Put(const float* samples, size_t count);
    // Playback: the ring has been played to its end.
    bool Drained() const;
    // Process cycles run since Open.
    uint64_t Cycles() const { return cycles_.load(std::memory_order_acquire); }
    // Playback: empties the ring at the next process cycle (a cancelled sound).
    void Flush() { flush_.store(true); }

    bool Gone() const { return gone_.load(); }
    // Capture: samples lost because the ring was full, since Open.
    uint64_t LostSamples() const { return lost_.load(std::memory_order_relaxed); }
    // Xruns the server reported since Open: cycles in which some client (this one, when the
    // machine is too busy) was not run in time, and audio was lost.
    uint64_t Xruns() const { return xruns_.load(std::memory_order_relaxed); }

  private:
    static int Process(jack_nframes_t frames, void* self);
    static void Shutdown(void* self);
    static int Xrun(void* self);

    Role role_ = Role::Capture;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::unique_ptr<SampleRing> ring_;
    std::atomic<bool> gone_{false};
    std::atomic<bool> flush_{false};
    std::atomic<uint64_t> lost_{0};
    std::atomic<uint64_t> xruns_{0};
    std::atomic<uint64_t> cycles_{0};
};

}  // namespace jackmod
