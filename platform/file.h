#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A file opened for writing (and reading), with the create modes the system uses.
class File {
  public:
    enum class Create {
        New,       // fails when the file exists
        Always,    // creates or truncates
        Existing,  // opens a file that exists, keeping its contents
    };
    enum class Origin { Begin, Current, End };

    File() = default;
    ~File() { Close(); }
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // With `deleteOnClose` the file is opened exclusively and its name removed at once: it
    // stays readable and writable through this object and vanishes when it is closed.
    bool Open(const std::string& path, Create mode, bool deleteOnClose = false);
    bool IsOpen() const { return fd_ >= 0; }
    // Writes all bytes (retrying short writes); false on any failure, with the count written
    // so far in *written when given.
    bool Write(const void* data, size_t size, size_t* written = nullptr);
    // Reads up to `size` bytes; the count read, or -1 on failure.
    int64_t Read(void* data, size_t size);
    // The new position, or -1 on failure.
    int64_t Seek(int64_t offset, Origin origin);
    int64_t Position() { return Seek(0, Origin::Current); }
    int64_t Size() const;
    // Cuts the file at the current position.
    bool TruncateHere();
    bool Flush();
    void Close();

    // The path the file was opened under.
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

// A test seam of the file layer: when set, called on the writing thread with the file's path
// before every Write, so that a test can make one folder slow (a stalled disk). Null, the
// default, costs one atomic load per write.
using FileWriteHook = void (*)(const std::string& path);
void SetFileWriteHookForTesting(FileWriteHook hook);

// Moves a file; fails when the target exists (never replaces it).
bool MoveFileNoReplace(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates a folder and its missing parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path);
// The folder for temporary files, with a trailing "/": $TMPDIR when set, else /tmp/.
std::string TempPath();

}  // namespace platform
