#pragma once

#include <cstddef>

namespace platform_test {

// Calls of the global operator new made by the calling thread so far. The test program
// replaces operator new to count them (allocation_count.cpp).
size_t AllocationsOnThisThread();

}  // namespace platform_test
