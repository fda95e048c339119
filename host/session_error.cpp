#include "host/session_error.h"

namespace warblex::host {

std::string SessionError::Text() const {
    std::string text = file;
    if (line > 0)
        text += ":" + std::to_string(line);
    text += ": ";
    if (!key.empty())
        text += key + ": ";
    return text + message;
}

}  // namespace warblex::host
