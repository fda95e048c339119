#include "recording/counting_file_writer.h"

namespace warblex {

int32_t CountingFileWriter::Process(int16_t* samples, int32_t bytes) {
    if (!enabled_)
        return 0;
    const bool accepted = Accept(bytes);
    if (next != nullptr)
        return next->Process(samples, bytes);
    return accepted ? bytes : 0;
}

bool CountingFileWriter::Open(const std::string& tempPath, const std::string& finalPath) {
    tempPath_ = tempPath;
    finalPath_ = finalPath;
    bytesWritten_ = 0;
    return true;
}

}  // namespace warblex
