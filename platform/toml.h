#pragma once

// toml++ as the project uses it: without exceptions (errors come back as values), and with its
// internal assertions turned into nothing. The library's assertions check invariants that some
// malformed input breaks; in a release build they would become compiler assumptions, that is
// undefined behaviour, while with them disabled the library reports the input as malformed.
// Feed it only text that went through PrepareTomlText (platform/toml_text.h).
//
// toml++ is slow to compile: include this header in as few translation units as possible.
#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
#include <toml++/impl/preprocessor.h>
#undef TOML_ASSERT
#define TOML_ASSERT(expr) static_assert(true)
#undef TOML_ASSERT_ASSUME
#define TOML_ASSERT_ASSUME(expr) static_assert(true)
#include <toml++/toml.h>

#include "platform/toml_text.h"
