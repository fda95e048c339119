#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"

namespace warblex {

// The routing object between a bird's recorder and the view its panel shows. The panel owns it;
// the recording pipeline defines it. The bird only hands the pointer on.
class DisplayLink;

// The seams through which the engine side reaches the controls that embed it.
//
// A Bird and a BirdEngine never know the control classes: each holds a pointer to one of the
// small interfaces below, which the bird control and the engine control implement (and, until
// the controls exist, the command-line host and the tests). Every pointer may be null, and every
// object behind one may have nothing to offer yet (no window, no status panel); the engine side
// checks both and then simply does nothing.

// The status lines shown on a bird's panel (its status panel).
//
// Host's thread only.
class BirdStatusLines {
  public:
    virtual ~BirdStatusLines() = default;
    // Removes every line; repainting is left to the next AddStatusLine.
    virtual void ClearStatusLines() = 0;
    // Appends `text`, followed by "\r\n" when `newLine` is set, and shows the result at once.
    virtual void AddStatusLine(const std::string& text, bool newLine) = 0;
};

// The bird control, as its bird sees it.
class BirdControlLink {
  public:
    virtual ~BirdControlLink() = default;

    // The window that the bird's notifications are posted to, kNoWindow while the control has
    // none (before it is shown, after it is destroyed).
    //
    // Called from any thread, audio threads included, while the host's thread may create or
    // destroy the window: implementations keep the handle in a std::atomic and never block here.
    virtual platform::WindowHandle NotificationWindow() const = 0;

    // The status lines of the control's panel, or null while the control has no window.
    // Host's thread only.
    virtual BirdStatusLines* StatusLines() = 0;
};

// The bird control's panel, as the bird sees it. Exists only once the control has created its
// panel window; until then the bird holds a null panel pointer.
class BirdPanelLink {
  public:
    virtual ~BirdPanelLink() = default;

    // Switches what the panel shows: display mode 0 to 3 with visualization kind 0 to 2, or mode
    // 4 for the status lines. Host's thread only.
    virtual void ShowDisplay(int32_t mode, int32_t kind) = 0;
    // Hands one setting (ID and value, e.g. SamplesPerPixel) to the view that is shown, if any.
    // Host's thread only.
    virtual void ForwardToDisplay(int32_t settingId, int32_t value) = 0;
    // Shows the bird's name. Host's thread only.
    virtual void SetBirdName(const std::string& name) = 0;
    // The panel's display link, fed by the bird's recorder on its audio thread; the panel owns
    // it and keeps it for its whole life. Asked for on the host's thread when the engine starts.
    virtual DisplayLink* GetDisplayLink() = 0;
};

// The engine control, as the engine sees it.
class EngineControlLink {
  public:
    virtual ~EngineControlLink() = default;

    // The window that engine notifications are posted to, kNoWindow while there is none. Same
    // rules as BirdControlLink::NotificationWindow: any thread, never blocks.
    virtual platform::WindowHandle NotificationWindow() const = 0;
};

}  // namespace warblex
