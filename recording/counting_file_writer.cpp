/*
 * Counts a recording's bytes without touching the disk; a chained element gets even a refused
 * block and supplies the answer, while a disabled writer answers 0 and forwards nothing.
 */
#include "recording/counting_file_writer.h"

namespace warblex {

int32_t CountingFileWriter::Process(std::span<const int16_t> block) {
    if (!enabled_)
        return 0;
    const int32_t bytes = ByteCountOf(block);
    const bool accepted = Accept(bytes);
    if (next != nullptr)
        return next->Process(block);
    return accepted ? bytes : 0;
}

bool CountingFileWriter::Open(const std::string& tempPath, const std::string& finalPath) {
    tempPath_ = tempPath;
    finalPath_ = finalPath;
    bytesWritten_ = 0;
    return true;
}

}  // namespace warblex
