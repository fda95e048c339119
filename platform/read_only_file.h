#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A regular file opened for reading only, so that files the process may not write (installed
// sounds, shared folders) can still be read. Folders, devices and pipes are refused.
class ReadOnlyFile {
  public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile() { Close(); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Reads up to `size` bytes at `offset` without moving any position; the count read, or -1.
    int64_t ReadAt(int64_t offset, void* data, size_t size) const;
    // The file's length in bytes, or -1.
    int64_t Size() const;
    void Close();

  private:
    int fd_ = -1;
};

}  // namespace platform
