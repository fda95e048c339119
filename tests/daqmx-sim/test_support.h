#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace daqmxtest {

// The bytes of a canonical 16-bit PCM WAV file with the given interleaved samples.
std::vector<uint8_t> MakeWav(int channels, uint32_t rate, const std::vector<int16_t>& samples);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// A fresh folder under the temporary folder, removed again at the end of the scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace daqmxtest
