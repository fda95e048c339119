#pragma once

#include <string>

namespace warblex::host {

// Why a session cannot run: the file, the line and the key it is about, and what is wrong.
// Printed as one line, "FILE:LINE: KEY: MESSAGE" (without the parts that are unknown), with
// control characters escaped.
struct SessionError {
    std::string file;
    int line = 0;
    std::string key;
    std::string message;

    std::string Text() const;
};

}  // namespace warblex::host
