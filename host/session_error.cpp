#include "host/session_error.h"

#include "host/console_text.h"

namespace warblex::host {

std::string SessionError::Text() const {
    std::string text = file;
    // Appended piece by piece: GCC 12 warns falsely about "literal" + std::string temporaries
    // in optimised builds.
    if (line > 0) {
        text += ':';
        text += std::to_string(line);
    }
    text += ": ";
    if (!key.empty())
        text += key + ": ";
    // Names in the message come from the file as typed; they are printed escaped.
    return ConsoleText(text + message);
}

}  // namespace warblex::host
