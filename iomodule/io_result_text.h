#pragma once

#include "iomodule/io_module_interface.h"

// A short English text for each result code of the IO module interface, for status lines and
// test messages; "unknown result" for a value that is no code.
const char* IoResultText(IoResult result);
