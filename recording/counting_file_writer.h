#pragma once

#include "recording/wav_file_writer.h"

namespace warblex {

// The writer of "Monitor Only" birds: the same interface and bookkeeping as a WavFileWriter,
// so the whole recording logic runs, but no file is ever created, moved or deleted.
class CountingFileWriter : public WavFileWriter {
  public:
    using WavFileWriter::WavFileWriter;

    // Counts a block exactly as a real file would (blocks below 2 bytes are not counted).
    int32_t Process(std::span<const int16_t> block) override;
    // Remembers both paths and starts counting from 0; always succeeds.
    bool Open(const std::string& tempPath, const std::string& finalPath) override;
    void Discard() override {}
    bool Keep() override { return true; }
    bool ReachedDisk() const override { return true; }
    bool WritesFiles() const override { return false; }
};

}  // namespace warblex
