/*
 * Builds WAV files in memory, moves whole files between memory and disk, and gives tests a folder
 * of their own. MakeWav writes its 44-byte header and the samples through Put, so the bytes do not
 * depend on the machine's byte order. A test normally creates a TempDir first and writes below its
 * Path() while it is in scope.
 */
#include "test_support.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace daqmxtest {
namespace {

// Appends the low `bytes` bytes of value, lowest first: 44100 (0xAC44) in 2 bytes gives 44 AC. The
// value has 32 bits, so `bytes` must not exceed 4.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

std::vector<uint8_t> MakeWav(int channels, uint32_t rate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes of the file: 4 samples make 8 data bytes, a size
    // of 44 and a file of 52.
    Put(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, static_cast<uint32_t>(channels), 2);
    Put(out, rate, 4);
    Put(out, rate * static_cast<uint32_t>(channels) * 2, 4);
    Put(out, static_cast<uint32_t>(channels) * 2, 2);
    Put(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(out, dataBytes, 4);
    for (int16_t s : samples) {
        Put(out, static_cast<uint16_t>(s), 2);
    }
    return out;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

TempDir::TempDir() {
    // Keeps two folders apart when the clock gives both the same stamp.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("daqmx-sim-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error_code a failed removal is not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace daqmxtest
