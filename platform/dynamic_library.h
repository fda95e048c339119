#pragma once

#include <string>

namespace platform {

// A loaded shared library. Symbols stay local to it, so two modules may export the same names.
class DynamicLibrary {
  public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { Free(); }
    DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(other.handle_) {
        other.handle_ = nullptr;
    }
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the library at `path`. With `neverUnmap` the code stays mapped after Free, for
    // libraries whose threads may outlive their handle (an abandoned module thread).
    bool Load(const std::string& path, bool neverUnmap = false);
    bool IsLoaded() const { return handle_ != nullptr; }
    // The address of an exported symbol, or null.
    void* FindSymbol(const char* name) const;
    void Free();

  private:
    void* handle_ = nullptr;
};

// The full file name of the shared library or program whose mapped image holds `address`,
// made absolute; empty when no image holds it.
std::string LibraryFileNameOf(const void* address);

}  // namespace platform
