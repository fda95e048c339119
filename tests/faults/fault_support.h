#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "birds/bird.h"
#include "fake_links.h"
#include "test_bird.h"
#include "wav_reading.h"

namespace warblex::faults {

namespace fs = std::filesystem;

// A fresh folder for the running test: named by the test and this process, so that runs of the
// suite side by side (two build trees, say) never share or delete each other's files.
fs::path FreshTestRoot();

// A bird on the test's thread with its own folders under `root`.
using FaultBird = testing::TestBird;
using testing::FilesIn;
using testing::ReadWithSndfile;
using testing::SndfileContents;

// The 44-byte header fields that matter, read raw.
struct RawHeader {
    bool read = false;
    uint32_t riffSize = 0;
    uint32_t dataSize = 0;
};
RawHeader ReadRawHeader(const fs::path& path);

// The index of the first sample that does not continue the fixture's ramp (each sample one more
// than the one before, modulo 32768); samples.size() when all do.
size_t FirstRampBreak(const std::vector<int16_t>& samples);

// True when the file has our 44-byte header, whose sizes describe exactly the whole samples
// after it, and libsndfile reads them all.
bool IsCompleteWav(const fs::path& path);

// Runs `argv` as a child process with standard output and error into `output`; its exit code,
// or -1 when it could not be run or did not exit normally.
int RunChild(const std::vector<std::string>& argv, const fs::path& output);
// Starts `argv` as a child with standard output and error into `output`; its process id or -1.
int StartChild(const std::vector<std::string>& argv, const fs::path& output);
// Waits for the child; its exit code, or -1 when it did not exit normally.
int WaitChild(int pid);

std::string ReadText(const fs::path& path);

// Pumps the calling thread's queue until `done` holds; false after 30 s even while messages
// keep arriving, so that a fault that keeps the birds busy cannot hang a test.
template <typename Done>
bool PumpFor(Done done) {
    for (int round = 0; round < 3000 && !done(); ++round) {
        platform::WaitMessage(10);
        testing::PumpPending();
    }
    return done();
}

}  // namespace warblex::faults
