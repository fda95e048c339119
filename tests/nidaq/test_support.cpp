/*
 * Provides the tests with scratch folders, a task store, WAV files and a count of the module's
 * open sample files. One temporary folder is made on first use and TMPDIR is set to it, and the
 * scratch folder of each test lies inside it. WAV files are built in memory by MakeWav and written
 * by WriteBytes, while ReadWavSamples reads results back through libsndfile. Sample files are
 * counted from the process's open descriptors, since their names are already gone from the folder.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/environment.h"
#include "platform/file.h"
#include "platform/guid.h"

namespace nidaqtest {
namespace {

std::string NewFolderIn(const std::string& parent, const std::string& prefix) {
    // The parts are simply joined, so parent must end in a slash. The new GUID keeps folders of
    // parallel or repeated runs apart.
    std::string path = parent + prefix + platform::GuidText(platform::NewGuid()) + "/";
    platform::CreateDirectories(path);
    return path;
}

// Gives the whole program a temporary folder of its own, so that the sample files the module
// makes there can be told apart from anything else.
class TempFolderEnvironment : public testing::Environment {
  public:
    // Runs before the first test, so TMPDIR is set before a fixture loads the module.
    void SetUp() override { TestTempFolder(); }
    void TearDown() override {
        std::error_code error;
        // With an error code given, a failed removal is ignored instead of throwing during the
        // cleanup.
        std::filesystem::remove_all(TestTempFolder(), error);
    }
};

// The variable exists so that the registration runs during static initialisation, ahead of the
// tests. GoogleTest owns the object and deletes it.
[[maybe_unused]] testing::Environment* const kTempEnvironment =
    testing::AddGlobalTestEnvironment(new TempFolderEnvironment);

// Low byte first, as WAV needs it; bits above the sixteenth are dropped.
void PutUint16(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// 44100 is 0x0000AC44 and is written as 44 AC 00 00.
void PutUint32(std::vector<uint8_t>& bytes, uint32_t value) {
    PutUint16(bytes, value & 0xFFFF);
    PutUint16(bytes, value >> 16);
}

// Reads four characters without looking for a terminator, so a tag, including chunkBetween, must
// have at least four.
void PutTag(std::vector<uint8_t>& bytes, const char* tag) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

const std::string& TestTempFolder() {
    // A static local runs this once, so TMPDIR is changed a single time and later calls return the
    // same folder.
    static const std::string folder = [] {
        std::string path = NewFolderIn(platform::TempPath(), "nidaq-tests-");
        platform::SetEnvironmentVariable("TMPDIR", path);
        return path;
    }();
    return folder;
}

ScratchFolder::ScratchFolder() : path_(NewFolderIn(TestTempFolder(), "case-")) {}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // ASSERT leaves only this function: the test is marked as failed, but the caller carries on.
    ASSERT_TRUE(out.good()) << path;
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void UseTaskStore(const std::string& path, const std::string& toml) {
    WriteText(path, toml);
    // The variable stays set until the next call, so each fixture sets its own store before it
    // creates a ModuleHost.
    platform::SetEnvironmentVariable("WARBLEX_DAQMX_STORE", path);
}

WavShape WithFormatTag(uint16_t tag) {
    WavShape shape;
    shape.formatTag = tag;
    return shape;
}

WavShape WithChannels(uint16_t channels) {
    WavShape shape;
    shape.channels = channels;
    return shape;
}

WavShape WithBitsPerSample(uint16_t bits) {
    WavShape shape;
    shape.bitsPerSample = bits;
    return shape;
}

WavShape WithFmtSize(uint32_t size) {
    WavShape shape;
    shape.fmtSize = size;
    return shape;
}

WavShape WithChunkBetween(const std::string& id) {
    WavShape shape;
    shape.chunkBetween = id;
    return shape;
}

std::vector<uint8_t> MakeWav(const std::vector<uint8_t>& data, const WavShape& shape) {
    std::vector<uint8_t> bytes;
    PutTag(bytes, "RIFF");
    PutUint32(bytes, 0);  // patched below
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutUint32(bytes, shape.fmtSize);
    uint32_t rate = 44100;
    uint16_t blockAlign = static_cast<uint16_t>(shape.channels * shape.bitsPerSample / 8);
    PutUint16(bytes, shape.formatTag);
    PutUint16(bytes, shape.channels);
    PutUint32(bytes, rate);
    PutUint32(bytes, rate * blockAlign);
    PutUint16(bytes, blockAlign);
    PutUint16(bytes, shape.bitsPerSample);
    // A size of 18 adds two zero bytes. A size below 16 changes only the declared number, as the
    // sixteen bytes of fields are written regardless.
    for (uint32_t extra = 16; extra < shape.fmtSize; ++extra)
        bytes.push_back(0);
    if (!shape.chunkBetween.empty()) {
        PutTag(bytes, shape.chunkBetween.c_str());
        PutUint32(bytes, 4);
        PutUint32(bytes, 0);
    }
    PutTag(bytes, "data");
    PutUint32(bytes, static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    // The RIFF size leaves out the tag and the size field itself: 200 data bytes behind the
    // default header make 244 bytes and a size of 236.
    uint32_t riffSize = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    return bytes;
}

std::vector<uint8_t> Pcm16Bytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    // The cast keeps the bit pattern, so -2 becomes FE FF.
    for (int16_t sample : samples)
        PutUint16(bytes, static_cast<uint16_t>(sample));
    return bytes;
}

void WriteWav16(const std::string& path, const std::vector<int16_t>& samples) {
    WriteBytes(path, MakeWav(Pcm16Bytes(samples)));
}

std::vector<int16_t> ReadWavSamples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    // sf_read_short counts single samples, not frames, hence the product with the channels. The
    // resize below trims the vector if fewer were read.
    std::vector<int16_t> samples(static_cast<size_t>(info.frames * info.channels));
    sf_count_t read = sf_read_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    samples.resize(static_cast<size_t>(read));
    return samples;
}

int OpenSampleFiles() {
    int count = 0;
    std::error_code error;
    // Each entry is a link to what the descriptor has open, and Linux appends " (deleted)" to the
    // target once the file's name is removed. If the folder cannot be listed, the loop does not
    // run and the count is 0.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        std::string target = std::filesystem::read_symlink(entry.path(), linkError).string();
        if (linkError)
            continue;
        if (target.find(".64tmp") != std::string::npos &&
            target.find(" (deleted)") != std::string::npos) {
            ++count;
        }
    }
    return count;
}

}  // namespace nidaqtest
