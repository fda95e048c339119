#pragma once

#include "platform/type_library.h"

namespace warblex::control {

// WARBLEXLib: the dispatch and event interfaces of both controls and their classes, as data.
const platform::TypeLibrary& WarblexTypeLibrary();

// The dispatch ids of the two dispatch interfaces and the one event of each.
namespace bird_dispid {
inline constexpr platform::DispId kGetLongValue = 1;
inline constexpr platform::DispId kGetStringValue = 2;
inline constexpr platform::DispId kSetLongValue = 3;
inline constexpr platform::DispId kSetStringValue = 4;
inline constexpr platform::DispId kConfigureAudioSource = 5;
inline constexpr platform::DispId kConfigureAudioTarget = 6;
inline constexpr platform::DispId kTriggerSound = 7;
inline constexpr platform::DispId kSetFloatValue = 8;
inline constexpr platform::DispId kGetFloatValue = 9;
inline constexpr platform::DispId kSetDoubleValue = 10;
inline constexpr platform::DispId kGetDoubleValue = 11;
inline constexpr platform::DispId kInvokeConfigureDlg = 12;
}  // namespace bird_dispid

namespace engine_dispid {
inline constexpr platform::DispId kGetLongValue = 1;
inline constexpr platform::DispId kGetStringValue = 2;
inline constexpr platform::DispId kSetLongValue = 3;
inline constexpr platform::DispId kSetStringValue = 4;
inline constexpr platform::DispId kSaveConfiguration = 5;
inline constexpr platform::DispId kLoadConfiguration = 6;
inline constexpr platform::DispId kStartEngine = 7;
inline constexpr platform::DispId kStopEngine = 8;
inline constexpr platform::DispId kInvokeLoadDlg = 9;
inline constexpr platform::DispId kInvokeSaveDlg = 10;
}  // namespace engine_dispid

// BirdNotification and EngineNotification.
inline constexpr platform::DispId kNotificationDispId = 1;

}  // namespace warblex::control
