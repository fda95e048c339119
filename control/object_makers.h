#pragma once

#include "platform/com_object.h"

namespace warblex::control {

// The makers the class factories call: each answers a new object holding one reference.
platform::Unknown* MakeBirdControl();
platform::Unknown* MakeEngineControl();
platform::Unknown* MakeBirdPropertyPage();
platform::Unknown* MakeEnginePropertyPage();

}  // namespace warblex::control
