/*
 * Finds a module's resources by walking its tables from the front, by number for texts, bitmaps
 * and icons and by key for version entries. The first match wins if a number or key occurs twice.
 */
#include "platform/module_resources.h"

namespace platform {
namespace {

const BinaryResource* FindBinary(std::span<const BinaryResource> resources, uint32_t id) {
    // By reference, because the address returned must be that of the table's own entry.
    for (const BinaryResource& resource : resources) {
        if (resource.id == id)
            return &resource;
    }
    return nullptr;
}

}  // namespace

const char* VersionInfo::Find(std::string_view key) const {
    for (const VersionEntry& entry : entries) {
        if (key == entry.key)
            return entry.value;
    }
    return nullptr;
}

const char* ModuleResources::String(uint32_t id) const {
    for (const StringResource& resource : strings) {
        if (resource.id == id)
            return resource.text;
    }
    return nullptr;
}

const BinaryResource* ModuleResources::Bitmap(uint32_t id) const {
    return FindBinary(bitmaps, id);
}

const BinaryResource* ModuleResources::Icon(uint32_t id) const {
    return FindBinary(icons, id);
}

}  // namespace platform
