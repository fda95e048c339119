#pragma once

#include <string>

namespace warblex::host {

// The built-in demonstration: a stand-in NI-DAQmx task store with two simulated input tasks of
// synthetic song and an output task, a session with four birds on them (a peak-triggered bird
// that plays a stimulus every few seconds; one with the high-pass stage and a one-second
// pre-buffer; a slave of the first on the other task; a monitor-only bird), and the stimulus.
struct DemoFiles {
    std::string folder;
    std::string store;     // folder/store.toml
    std::string session;   // folder/session.toml
    std::string stimulus;  // folder/stimulus.wav
};

// Writes the three files into `folder` (created when missing), replacing earlier copies.
// False with `problem` set when a file cannot be written.
bool WriteDemoFiles(const std::string& folder, DemoFiles& files, std::string& problem);

}  // namespace warblex::host
