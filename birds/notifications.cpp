/*
 * Turns bird and engine codes into window messages for the host and supplies a descriptive text
 * for each code. A post takes the window from the control link, adds the registered message number
 * and queues the code in wParam, so the caller does not wait for the host to handle it. Both
 * message numbers are registered during static initialisation and stay fixed afterwards. A missing
 * control or window ends the post quietly.
 */
#include "birds/notifications.h"

#include "birds/control_links.h"

namespace warblex {

// The position is the code, so the order must match EngineEvent: entry 3 belongs to Started. A new
// code needs its text here and a higher count, since a missing entry would be a null pointer.
const char* const kEngineEventTexts[kEngineEventCount] = {
    "(stopping initialization) There are not any active or valid birds.",
    "(stopping initialization) No valid audio drivers selected.",
    "A Bird does not have a valid audio driver and will be de-activated.",
    "The engine has been successfully started.",
    "The engine has been stopped.",
    "The engine was not started due to errors on initialization.",
    "A Bird does not have a valid temp file path and will be de-activated.",
    "A dsp chain could not be built for a specific bird",
    "A birds io device could not be instanced.",
    "A birds input device has gone away; its birds no longer receive audio.",
};

// Ordered by BirdEvent in the same way; entry 7, for example, belongs to ClippingDetected.
const char* const kBirdEventTexts[kBirdEventCount] = {
    "The birds audio driver is invalid.  The bird has been de-activated.",
    "The bird has been activated by the engine.",
    "Peak Threshold has been met, recording of raw data has commenced.",
    "Peak recording has stopped - threshold has not been met after wait period expired.",
    "A Bird does not have a valid temp file path.  The bird has been de-activated.",
    "The peak counter has been triggered.",
    "The sound triggered by TriggerSound has completed plaiying.",
    "Clipping was detected in the sample source",
    "The birds input device has gone away.  The recording in progress has been ended.",
};

// Both ends are checked because the code is a plain signed number: -1 and 10 give null, 9 gives
// the last text.
const char* EngineEventText(int32_t code) {
    return code >= 0 && code < kEngineEventCount ? kEngineEventTexts[code] : nullptr;
}

const char* BirdEventText(int32_t code) {
    return code >= 0 && code < kBirdEventCount ? kBirdEventTexts[code] : nullptr;
}

// The local static registers the message on the first call, even one made from another file's
// static initialiser, and later calls return the same number.
platform::MessageId BirdEventMessage() {
    static const platform::MessageId id = platform::RegisterWindowMessage("WM_WBBIRDEVENT_MSG");
    return id;
}

platform::MessageId EngineEventMessage() {
    static const platform::MessageId id = platform::RegisterWindowMessage("WM_WBENGINEEVENT_MSG");
    return id;
}

namespace {

// Registers both messages while the library is loaded, before any control exists, so that the
// numbers never change once windows can receive them.
[[maybe_unused]] const platform::MessageId registeredBirdEventMessage = BirdEventMessage();
[[maybe_unused]] const platform::MessageId registeredEngineEventMessage = EngineEventMessage();

void Post(platform::WindowHandle window, platform::MessageId message, int32_t code) {
    if (window == platform::kNoWindow)
        return;
    // A failed post (window gone, queue full) is ignored: the code is lost, as documented.
    platform::PostMessage(window, message, static_cast<platform::WParam>(code), 0);
}

}  // namespace

void PostBirdEvent(const BirdControlLink* control, BirdEvent code) {
    if (control == nullptr)
        return;
    // The window handle is fetched once and passed by value, so the check in Post and the posting
    // use the same handle even if the host's thread changes it meanwhile.
    Post(control->NotificationWindow(), BirdEventMessage(), static_cast<int32_t>(code));
}

void PostEngineEvent(const EngineControlLink* control, EngineEvent code) {
    if (control == nullptr)
        return;
    Post(control->NotificationWindow(), EngineEventMessage(), static_cast<int32_t>(code));
}

}  // namespace warblex
