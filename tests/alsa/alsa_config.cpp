/*
 * Gives the ALSA tests their PCM definitions and their sample data. An AlsaConfig gathers
 * definitions as text, one chained call after another, and nothing reaches ALSA until Install
 * writes the text and sets the environment variable. LetFramesCome and WaitUntilDrained talk to
 * the unpluggable plugin through marker files beside its raw file. The remaining functions make
 * numbered samples and convert them to and from raw files, so that a test can compare what it sent
 * with what arrived.
 */
#include "alsa_config.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/environment.h"
#include "platform/thread.h"

namespace alsatest {

AlsaConfig& AlsaConfig::Capture(const std::string& name, unsigned channels,
                                const std::string& infile) {
    // ALSA's multi plugin fixes the channel count of the null plugin below the file plugin,
    // which passes the frames through unchanged.
    const std::string wrapper = "fixed" + std::to_string(nextWrapper_++);
    // For the first PCM with two channels this gives pcm.fixed0 with the bindings 0 { slave a
    // channel 0 } and 1 { slave a channel 1 }. The counter keeps the wrapper names of one
    // configuration apart.
    text_ += "pcm." + wrapper + " { type multi slaves.a { pcm \"null\" channels " +
             std::to_string(channels) + " } bindings {";
    for (unsigned c = 0; c < channels; ++c)
        text_ += " " + std::to_string(c) + " { slave a channel " + std::to_string(c) + " }";
    text_ += " } }\n";
    // What is played into this PCM goes to /dev/null; only `infile` matters for capture.
    text_ += "pcm." + name + " { type file slave.pcm \"" + wrapper +
             "\" file \"/dev/null\" infile \"" + infile + "\" format raw hint.description \"" +
             name + "\" }\n";
    return *this;
}

AlsaConfig& AlsaConfig::Unpluggable(const std::string& name, unsigned channels,
                                    const std::string& file, long overrunAt) {
    text_ += "pcm_type.warblex_unpluggable { lib \"" WARBLEX_UNPLUGGABLE_PCM "\" }\n";
    // The default of -1 is written out too, and the plugin takes it as no overrun.
    text_ += "pcm." + name + " { type warblex_unpluggable file \"" + file + "\" channels " +
             std::to_string(channels) + " overrun_at " + std::to_string(overrunAt) +
             " hint { description \"" + name + "\" ioid Input } }\n";
    return *this;
}

AlsaConfig& AlsaConfig::Playback(const std::string& name, const std::string& outfile) {
    text_ += "pcm." + name + " { type file slave.pcm \"null\" file \"" + outfile +
             "\" format raw hint.description \"" + name + "\" }\n";
    return *this;
}

AlsaConfig& AlsaConfig::Raw(const std::string& text) {
    text_ += text;
    return *this;
}

std::string AlsaConfig::Install() const {
    // The name is appended as it is, so the folder's path has to end with a separator.
    const std::string path = folder_ + "asound.conf";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // variable names it.
    std::ofstream(path) << text_;
    // The variable holds for the whole process, so a module is to be loaded after this call; a
    // later Install replaces it.
    platform::SetEnvironmentVariable("ALSA_CONFIG_PATH", path);
    return path;
}

void LetFramesCome(const std::string& file) {
    // The plugin only tests that this file exists; its content is not read.
    std::ofstream(file + ".go") << "go\n";
}

bool WaitUntilDrained(const std::string& file) {
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(file + ".drained"))
            return true;
        platform::SleepMs(10);
    }
    return false;
}

std::vector<uint8_t> RawBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t sample : samples) {
        // Made unsigned first, so that the shift brings down the high byte without a sign: -2 is
        // 0xFFFE and gives FE, FF.
        const auto value = static_cast<uint16_t>(sample);
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    return bytes;
}

std::vector<int16_t> ReadRawSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // An odd last byte is dropped, and a file that cannot be opened gives no samples.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

void WriteRawSamples(const std::string& path, const std::vector<int16_t>& samples) {
    const std::vector<uint8_t> bytes = RawBytes(samples);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<int16_t> NumberedFrames(size_t frames, unsigned channels) {
    std::vector<int16_t> samples(frames * channels);
    // Frame 1 of channel 2 gets 4 + 2 - 16000 = -15994. Steps of four leave room for four channels
    // before values repeat, and the largest, 8191 * 4 + 3 - 16000 = 16767, fits 16 bits.
    for (size_t f = 0; f < frames; ++f) {
        for (unsigned c = 0; c < channels; ++c)
            samples[f * channels + c] = static_cast<int16_t>((f % 8192) * 4 + c - 16000);
    }
    return samples;
}

}  // namespace alsatest
