#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform {

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Free();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

bool DynamicLibrary::Load(const std::string& path, bool neverUnmap) {
    Free();
    int flags = RTLD_NOW | RTLD_LOCAL;
    if (neverUnmap)
        flags |= RTLD_NODELETE;
    // A bare name would make dlopen search the library path; a file name always means a file.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    handle_ = ::dlopen(file.c_str(), flags);
    return handle_ != nullptr;
}

void* DynamicLibrary::FindSymbol(const char* name) const {
    if (handle_ == nullptr || name == nullptr)
        return nullptr;
    return ::dlsym(handle_, name);
}

void DynamicLibrary::Free() {
    if (handle_ != nullptr) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

std::string LibraryFileNameOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0)
        return {};
    std::error_code error;
    std::filesystem::path name;
    if (info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
        // The main program's own image can come back without a name.
        name = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            return {};
    } else {
        name = std::filesystem::absolute(info.dli_fname, error);
        if (error)
            return info.dli_fname;
    }
    std::filesystem::path canonical = std::filesystem::weakly_canonical(name, error);
    return error ? name.string() : canonical.string();
}

}  // namespace platform
