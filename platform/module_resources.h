#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/type_library.h"

namespace platform {

// The resources of a module, asked for by number: texts, bitmaps and icons (PNG bytes), its
// version information and its type library. A module answers them through its export
// DllGetModuleResources, so that a host can read them (the toolbox bitmap a registration names,
// the version) in the same way it reads the type library.

struct StringResource {
    uint32_t id;
    const char* text;
};

struct BinaryResource {
    uint32_t id;
    std::span<const uint8_t> bytes;
};

struct VersionEntry {
    const char* key;
    const char* value;
};

struct VersionInfo {
    uint16_t fileVersion[4];
    uint16_t productVersion[4];
    uint16_t language;  // 0x0409: US English
    uint16_t codePage;  // 1200: UTF-16, as version resources record it
    std::span<const VersionEntry> entries;

    // The value of an entry, or null.
    const char* Find(std::string_view key) const;
};

struct ModuleResources {
    const TypeLibrary* typeLibrary;
    const VersionInfo* version;
    std::span<const StringResource> strings;
    std::span<const BinaryResource> bitmaps;
    std::span<const BinaryResource> icons;

    // Null when there is no such resource.
    const char* String(uint32_t id) const;
    const BinaryResource* Bitmap(uint32_t id) const;
    const BinaryResource* Icon(uint32_t id) const;
};

using DllGetModuleResourcesFunction = const ModuleResources* (*)();
inline constexpr const char* kDllGetModuleResources = "DllGetModuleResources";

}  // namespace platform
