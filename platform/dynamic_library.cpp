#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <link.h>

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
    link_map* image = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&image), RTLD_DL_LINKMAP) == 0) {
        return {};
    }
    std::error_code error;
    std::filesystem::path name;
    if (image == nullptr || image->l_name == nullptr || image->l_name[0] == '\0') {
        // The main program: its image carries the name it was started by (relative to a folder
        // the program may have left since), so take the kernel's record of the file instead.
        name = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            return {};
    } else {
        // Libraries carry the name the loader opened, absolute when found through a search path.
        name = std::filesystem::absolute(image->l_name, error);
        if (error)
            return image->l_name;
    }
    std::filesystem::path canonical = std::filesystem::weakly_canonical(name, error);
    return error ? name.string() : canonical.string();
}

}  // namespace platform
