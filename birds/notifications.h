#pragma once

#include <cstdint>

#include "platform/window.h"

namespace warblex {

class BirdControlLink;
class EngineControlLink;

// Numbered notifications to the host.
//
// A code is never fired where it arises (often an audio thread): it is posted as a registered
// window message to the control's window, and the control turns it into its event on the host's
// thread. A posted message carries the code in wParam and 0 in lParam. Codes posted to one window
// arrive in posting order; codes of different windows have no mutual order.

// Codes about the engine as a whole.
enum class EngineEvent : int32_t {
    NoActiveBirds = 0,        // start: no input group could be formed
    NoValidDrivers = 1,       // reserved, never raised
    BirdInvalidDriver = 2,    // start: an active bird's input selection is not valid
    Started = 3,              // StartEngine after a successful start
    Stopped = 4,              // StopEngine after the engine stopped
    NotStarted = 5,           // StartEngine after a failed start
    BirdInvalidTempPath = 6,  // start: an active, not monitor-only bird has no temporary path
    ChainNotBuilt = 7,        // start: a group could not build its processing chain
    DeviceNotOpened = 8,      // start: a group could not open its streams
    InputLost = 9,            // run: an input device went away; its birds' streams ended
};
inline constexpr int32_t kEngineEventCount = 10;

// Codes about one bird.
enum class BirdEvent : int32_t {
    InvalidDriver = 0,         // start, with EngineEvent::BirdInvalidDriver
    Activated = 1,             // reserved, never raised
    RecordingStarted = 2,      // a recorder starts a file (audio thread)
    RecordingStopped = 3,      // a recorder finishes a file (audio thread)
    InvalidTempPath = 4,       // start, with EngineEvent::BirdInvalidTempPath
    PeakCounterTriggered = 5,  // the peak count reached the trigger (audio thread)
    SoundCompleted = 6,        // the triggered sound ended, or could not be started
    ClippingDetected = 7,      // a buffer reached the clip threshold (audio thread)
    InputLost = 8,             // the bird's input device went away (audio thread)
};
inline constexpr int32_t kBirdEventCount = 9;

// The control module's description of each code, indexed by code.
extern const char* const kEngineEventTexts[kEngineEventCount];
extern const char* const kBirdEventTexts[kBirdEventCount];

// The text of a code, or null for a number that is no code.
const char* EngineEventText(int32_t code);
const char* BirdEventText(int32_t code);

// The numbers of the registered messages "WM_WBBIRDEVENT_MSG" and "WM_WBENGINEEVENT_MSG",
// registered once while the library is loaded (static initialisation).
platform::MessageId BirdEventMessage();
platform::MessageId EngineEventMessage();

// Posts the bird event message with `code` to the control's notification window. With no control,
// or a control without a window, or when posting fails, the code is dropped without trace.
// Never blocks; may be called from any thread.
void PostBirdEvent(const BirdControlLink* control, BirdEvent code);

// The same for the engine control and the engine event message.
void PostEngineEvent(const EngineControlLink* control, EngineEvent code);

}  // namespace warblex
