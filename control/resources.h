#pragma once

#include <cstdint>

#include "platform/module_resources.h"

namespace warblex::control {

// Resource numbers the code asks for.
namespace resource_id {
inline constexpr uint32_t kBirdUserTypeName = 1;    // "wbBird Control"
inline constexpr uint32_t kBirdPageName = 2;        // "wbBird Property Page"
inline constexpr uint32_t kEngineUserTypeName = 3;  // "wbBirdEngine Control"
inline constexpr uint32_t kEnginePageName = 4;      // "wbBirdEngine Property Page"
inline constexpr uint32_t kBirdPageCaption = 200;   // "General"
inline constexpr uint32_t kEnginePageCaption = 201;
inline constexpr uint32_t kBirdBitmap = 1;           // 72 x 33
inline constexpr uint32_t kEngineToolboxBitmap = 2;  // 67 x 33
inline constexpr uint32_t kEngineBitmap = 207;       // 32 x 32
inline constexpr uint32_t kAboutIcon = 1;
inline constexpr uint32_t kBirdAboutBox = 1;  // dialog templates
inline constexpr uint32_t kEngineAboutBox = 2;
inline constexpr uint32_t kBirdPageTemplate = 200;
inline constexpr uint32_t kEnginePageTemplate = 201;
}  // namespace resource_id

// The module's resources: strings, bitmaps, the icon, the version information and the type
// library.
const platform::ModuleResources& WarblexResources();

// A string resource; "" when there is none.
const char* ResourceString(uint32_t id);

}  // namespace warblex::control
