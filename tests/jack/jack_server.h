#pragma once

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <vector>

namespace jacktest {

// A JACK server of the test's own: `jackd --no-realtime -d dummy` at 44100 Hz under a name
// unique to this process, which JACK_DEFAULT_SERVER names for every client of the process.
// Started by the constructor and ended by the destructor; Running() is false (and Problem()
// says why) where jackd cannot start here. A server that exits at once is started again for up
// to 10 s: JACK runs at most 8 servers on a machine, and other tests' servers end soon.
class JackServer {
  public:
    JackServer();
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool Running() const { return pid_ > 0; }
    const std::string& Problem() const { return problem_; }
    const std::string& Name() const { return name_; }
    // Ends the server now, as `kill` does (SIGTERM): its clients are told it is going. (A
    // server ended with SIGKILL keeps its place in JACK's shared registry, which holds 8
    // servers, so that after a few of them no server starts on the machine any more.)
    void Kill();

  private:
    // One try; false when jackd exited at once (worth another).
    bool Start();

    std::string name_;
    std::string problem_;
    int pid_ = -1;
};

// A client of the test's own with one port, filled or read on JACK's process thread.
// Source: an output port that plays `samples` over and over (samples are given in 16-bit units
// and played as value / 32768). Sink: an input port that keeps up to `capacity` samples.
class TestClient {
  public:
    enum class Role { Source, Sink };

    TestClient(const std::string& name, Role role, std::vector<int16_t> samples = {},
               size_t capacity = 0);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool Open() const { return client_ != nullptr; }
    // JACK's status of the client's opening (why it failed).
    int OpenStatus() const { return static_cast<int>(status_); }
    std::string PortName() const;
    // Sink: what arrived, in 16-bit units.
    std::vector<int16_t> Received() const;
    // Xruns the server reported to this client: cycles that went wrong on a busy machine.
    int Xruns() const { return xruns_.load(); }

  private:
    static int Process(jack_nframes_t frames, void* self);
    static int Xrun(void* self);

    Role role_;
    std::vector<float> source_;
    size_t next_ = 0;
    std::vector<float> sink_;
    std::atomic<size_t> received_{0};
    std::atomic<int> xruns_{0};
    jack_status_t status_{};
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
};

// The index of the first sample of `got` that does not continue `loop` (played over and over)
// from where `got` begins in it; got.size() when every one does, 0 when `got` does not begin
// with a sample of the loop.
size_t FirstBreakInLoop(const std::vector<int16_t>& got, const std::vector<int16_t>& loop);

}  // namespace jacktest
