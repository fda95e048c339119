/*
 * Creates random GUIDs with libuuid and formats them as text, copying the bytes in unchanged order
 * between Guid and uuid_t.
 */
#include "platform/guid.h"

#include <uuid/uuid.h>

namespace platform {

Guid NewGuid() {
    uuid_t raw;
    uuid_generate_random(raw);
    Guid guid;
    for (size_t i = 0; i < guid.size(); ++i)
        guid[i] = raw[i];
    return guid;
}

std::string GuidText(const Guid& guid) {
    uuid_t raw;
    for (size_t i = 0; i < guid.size(); ++i)
        raw[i] = guid[i];
    // Holds 36 characters plus the terminating null.
    char text[37];
    uuid_unparse_upper(raw, text);
    return std::string(text, 36);
}

std::string GuidKeyText(const Guid& guid) {
    return "{" + GuidText(guid) + "}";
}

}  // namespace platform
