#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/event.h"

namespace platform {

// The window layer: windows that receive messages, each belonging to the thread that created
// it, and one message queue per thread.
//
// - A window is a handle plus a window procedure. Its owner is the thread that created it: only
//   that thread's message loop (GetMessage / PeekMessage + DispatchMessage) delivers its messages,
//   and only that thread may destroy it.
// - PostMessage may be called from any thread, audio threads included. It appends the message
//   to the owner thread's queue and returns at once: it takes no lock, allocates nothing, never
//   waits for the owner and never runs the procedure. Messages posted to one thread (so to one
//   window) come out in the order they were posted.
// - Once a window is destroyed its handle stays invalid for good (handles are never reused):
//   posting to it answers false and the message is dropped, and messages still queued for it
//   are thrown away.
// - When a thread ends, the windows it still owns are destroyed with it (without WM_DESTROY).

// A window handle; kNoWindow is "no window".
using WindowHandle = uint64_t;
inline constexpr WindowHandle kNoWindow = 0;

using MessageId = uint32_t;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// Message numbers the layer itself uses.
inline constexpr MessageId kWmNull = 0x0000;
inline constexpr MessageId kWmDestroy = 0x0002;  // sent to the procedure by DestroyWindow
inline constexpr MessageId kWmQuit = 0x0012;     // makes GetMessage answer false
inline constexpr MessageId kWmTimer = 0x0113;    // wParam = timer id
inline constexpr MessageId kWmUser = 0x0400;     // first number free for private messages
// Numbers handed out by RegisterWindowMessage.
inline constexpr MessageId kFirstRegisteredMessage = 0xC000;
inline constexpr MessageId kLastRegisteredMessage = 0xFFFF;

// A thread's queue holds at most this many posted messages; PostMessage fails beyond it, so a
// thread that stops pumping cannot make posting threads grow memory without bound.
inline constexpr size_t kMaxPostedMessages = 10000;

struct Message {
    WindowHandle window = kNoWindow;
    MessageId message = kWmNull;
    WParam wParam = 0;
    LParam lParam = 0;
};

// Called on the owner thread for every message dispatched to the window (and for kWmDestroy).
// The procedure may post, create and destroy windows, including its own.
using WindowProcedure = std::function<LResult(WindowHandle, MessageId, WParam, LParam)>;

// Creates a window owned by the calling thread. Never answers kNoWindow for a valid procedure;
// an empty procedure gives kNoWindow.
WindowHandle CreateWindow(WindowProcedure procedure);

// Calls the procedure with kWmDestroy, then destroys the window: its queued messages and timers
// are dropped. Only the owner thread may destroy a window; false for any other thread or for a
// handle that is not a window.
bool DestroyWindow(WindowHandle window);

// True while the handle names a window that has not been destroyed.
bool IsWindow(WindowHandle window);

// The CurrentThreadId of the window's owner, 0 when the handle is not a window.
uint64_t WindowThreadId(WindowHandle window);

// The message number for a name, unique in the process: the same name (compared without regard
// to ASCII case) always gives the same number, from kFirstRegisteredMessage up. 0 for an empty
// name or when the range is used up.
MessageId RegisterWindowMessage(std::string_view name);

// Appends the message to the queue of the window's owner thread and returns at once, without
// a lock or an allocation. False (and the message is dropped) when the handle is not a window
// or that queue is full.
bool PostMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam);

// Asks the calling thread's message loop to end: once the messages already posted have been
// retrieved, GetMessage answers false with a kWmQuit message whose wParam is the exit code.
void PostQuitMessage(int exitCode);

// Waits for the next message of the calling thread's queue and removes it. Posted messages come
// first, in posting order; then a pending quit; then a due timer of one of the thread's windows.
// False when the message retrieved is kWmQuit, true otherwise.
bool GetMessage(Message& message);

enum class PeekMode { kNoRemove, kRemove };

// Like GetMessage without waiting: false when nothing is ready. With kRemove the message leaves
// the queue (a timer is then rescheduled).
bool PeekMessage(Message& message, PeekMode mode);

// Waits until the calling thread's queue has something to retrieve, within the limit; true when
// it has.
bool WaitMessage(uint32_t timeoutMs = kInfinite);

// A descriptor that becomes readable whenever a message is posted to the calling thread's queue
// or one of its timers is set, for threads whose loop belongs to another library and waits on
// descriptors (a GUI toolkit's event loop). Such a loop reads the descriptor (8 bytes, which
// resets it: ClearMessageWake) and then retrieves everything ready with PeekMessage; a post that comes after the
// read makes it readable again, so nothing is missed. The descriptor belongs to the queue for
// good: never close it. -1 when the system cannot make one (then the loop must poll). Timers
// that fall due do not make it readable: such a loop also looks at its queue at its own pace.
int MessageWakeDescriptor();

// Reads the calling thread's wake descriptor, if it has one, which makes it unreadable until
// the next post. Call it before retrieving what is ready.
void ClearMessageWake();

// Calls the procedure of the message's window with the message and answers its result; 0 when
// the window no longer exists.
LResult DispatchMessage(const Message& message);

// Starts or restarts the timer `timerId` (non-zero) of a window: every `elapseMs` milliseconds
// (at least 1) the owner's queue offers one kWmTimer message for it, with wParam = timerId.
// Timer messages do not pile up: a timer that falls behind is offered once. False when the
// handle is not a window or the id is 0.
bool SetTimer(WindowHandle window, uintptr_t timerId, uint32_t elapseMs);

// Stops a timer; false when the window has no timer with that id.
bool KillTimer(WindowHandle window, uintptr_t timerId);

}  // namespace platform
