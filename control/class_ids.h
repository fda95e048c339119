#pragma once

#include "platform/guid.h"

namespace warblex::control {

// The fixed GUIDs of the control module, chosen once: the type library, the code and the
// registry all use these.
inline constexpr platform::Guid kLibidWarblex =
    platform::GuidLiteral("3C7B0786-8F85-4C05-ADCF-C04DBAA36C53");
inline constexpr platform::Guid kIidDwbBird =
    platform::GuidLiteral("50FB40D1-A969-4BDF-B86A-87840CA94409");
inline constexpr platform::Guid kIidDwbBirdEvents =
    platform::GuidLiteral("8395A5EF-7FFB-47A9-A4D3-1127D76C8734");
inline constexpr platform::Guid kClsidWbBird =
    platform::GuidLiteral("6506CEC1-183F-425A-A107-E1497ECEEA82");
inline constexpr platform::Guid kIidDwbBirdEngine =
    platform::GuidLiteral("C7A275BD-EDAB-49D3-B212-AC660D00AE14");
inline constexpr platform::Guid kIidDwbBirdEngineEvents =
    platform::GuidLiteral("3A5CC4F3-4E07-4BE3-BCB3-430F94363EA3");
inline constexpr platform::Guid kClsidWbBirdEngine =
    platform::GuidLiteral("0607B208-5B7B-4D04-BBC6-A3EE736B6EBD");
inline constexpr platform::Guid kClsidBirdPropPage =
    platform::GuidLiteral("95D46041-43E2-48F2-A1AD-E97728EF806B");
inline constexpr platform::Guid kClsidEnginePropPage =
    platform::GuidLiteral("88243DD9-A392-4965-8E8A-1CAA5A8807C6");

// The type library's version; controls persist it as 0x0004000B.
inline constexpr uint16_t kTypeLibraryMajor = 4;
inline constexpr uint16_t kTypeLibraryMinor = 11;
inline constexpr uint32_t kTypeLibraryLocale = 0x409;

}  // namespace warblex::control
