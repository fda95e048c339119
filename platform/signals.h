#pragma once

namespace platform {

// Turns the interrupt and termination requests of the process (Ctrl-C, SIGINT; SIGTERM) into a
// flag that a loop polls, so that a program can stop its work in order instead of dying in the
// middle of it.
//
// One object at a time per process: its constructor installs the handlers and its destructor
// puts back the ones that were there before. The handlers only store into a lock-free atomic,
// which is all a signal handler may safely do; everything else happens in the polling loop.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True once an interrupt or termination request has arrived since construction.
    bool Received() const;
    // The number of the last request that arrived (2 interrupt, 15 termination), 0 when none.
    int LastSignal() const;
};

// Makes a write to a pipe or socket whose reader has gone fail with an error instead of killing
// the process (SIGPIPE is ignored from here on), so that `warblex run ... | head` ends the
// printing, never the recording. For the whole process; programs call it first thing.
void IgnoreBrokenPipe();

}  // namespace platform
