#include "platform/window.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/thread.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    WindowHandle window;
    uintptr_t id;
    std::chrono::milliseconds interval;
    Clock::time_point due;
};

// The message queue of one thread. Guarded by its own mutex; the registry's mutex, when both
// are held, is always taken first.
struct ThreadQueue {
    explicit ThreadQueue(uint64_t id) : threadId(id) {}

    const uint64_t threadId;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Message> posted;
    std::vector<Timer> timers;
    bool quitPending = false;
    int quitCode = 0;
};

struct WindowRecord {
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<const WindowProcedure> procedure;
    bool destroying = false;  // inside DestroyWindow's kWmDestroy call
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<WindowHandle, WindowRecord> windows;
    WindowHandle nextHandle = 1;
    std::unordered_map<std::string, MessageId> registeredMessages;
    MessageId nextRegisteredMessage = kFirstRegisteredMessage;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: threads may post during exit
    return *registry;
}

// Destroys, at thread exit, the windows the thread still owns, so that posting to them fails.
struct ThreadQueueOwner {
    std::shared_ptr<ThreadQueue> queue = std::make_shared<ThreadQueue>(CurrentThreadId());

    ~ThreadQueueOwner() {
        Registry& registry = TheRegistry();
        std::lock_guard registryLock(registry.mutex);
        std::erase_if(registry.windows,
                      [this](const auto& entry) { return entry.second.queue == queue; });
        std::lock_guard queueLock(queue->mutex);
        queue->posted.clear();
        queue->timers.clear();
    }
};

const std::shared_ptr<ThreadQueue>& CurrentQueuePointer() {
    thread_local ThreadQueueOwner owner;
    return owner.queue;
}

ThreadQueue& CurrentQueue() {
    return *CurrentQueuePointer();
}

std::string FoldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// The next message of `queue` without waiting; the queue's mutex is held by the caller.
std::optional<Message> NextReady(ThreadQueue& queue, bool remove) {
    if (!queue.posted.empty()) {
        Message message = queue.posted.front();
        if (remove)
            queue.posted.pop_front();
        return message;
    }
    if (queue.quitPending) {
        Message message{kNoWindow, kWmQuit, static_cast<WParam>(queue.quitCode), 0};
        if (remove)
            queue.quitPending = false;
        return message;
    }
    const Clock::time_point now = Clock::now();
    Timer* earliest = nullptr;
    for (Timer& timer : queue.timers) {
        if (timer.due <= now && (earliest == nullptr || timer.due < earliest->due)) {
            earliest = &timer;
        }
    }
    if (earliest == nullptr)
        return std::nullopt;
    Message message{earliest->window, kWmTimer, earliest->id, 0};
    if (remove)
        earliest->due = now + earliest->interval;
    return message;
}

// Waits on `queue` (its mutex held by `lock`) until something is ready or `deadline` passes.
bool WaitReady(ThreadQueue& queue, std::unique_lock<std::mutex>& lock,
               std::optional<Clock::time_point> deadline) {
    for (;;) {
        if (NextReady(queue, false))
            return true;
        std::optional<Clock::time_point> wakeAt = deadline;
        for (const Timer& timer : queue.timers) {
            if (!wakeAt || timer.due < *wakeAt)
                wakeAt = timer.due;
        }
        if (!wakeAt) {
            queue.changed.wait(lock);
        } else {
            queue.changed.wait_until(lock, *wakeAt);
            if (deadline && Clock::now() >= *deadline)
                return NextReady(queue, false).has_value();
        }
    }
}

// Removes every queued message and timer of `window` from `queue` (mutex held by the caller).
void ForgetWindow(ThreadQueue& queue, WindowHandle window) {
    std::erase_if(queue.posted, [window](const Message& m) { return m.window == window; });
    std::erase_if(queue.timers, [window](const Timer& t) { return t.window == window; });
}

}  // namespace

WindowHandle CreateWindow(WindowProcedure procedure) {
    if (!procedure)
        return kNoWindow;
    const std::shared_ptr<ThreadQueue>& own = CurrentQueuePointer();
    auto shared = std::make_shared<const WindowProcedure>(std::move(procedure));
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const WindowHandle handle = registry.nextHandle++;
    registry.windows.emplace(handle, WindowRecord{own, std::move(shared)});
    return handle;
}

bool DestroyWindow(WindowHandle window) {
    ThreadQueue& own = CurrentQueue();
    Registry& registry = TheRegistry();
    std::shared_ptr<const WindowProcedure> procedure;
    {
        std::lock_guard lock(registry.mutex);
        auto found = registry.windows.find(window);
        if (found == registry.windows.end() || found->second.queue.get() != &own)
            return false;
        if (found->second.destroying)
            return true;  // called again from its own kWmDestroy
        found->second.destroying = true;
        procedure = found->second.procedure;
    }
    (*procedure)(window, kWmDestroy, 0, 0);
    std::lock_guard registryLock(registry.mutex);
    registry.windows.erase(window);
    std::lock_guard queueLock(own.mutex);
    ForgetWindow(own, window);
    return true;
}

bool IsWindow(WindowHandle window) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.windows.contains(window);
}

uint64_t WindowThreadId(WindowHandle window) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.windows.find(window);
    return found == registry.windows.end() ? 0 : found->second.queue->threadId;
}

MessageId RegisterWindowMessage(std::string_view name) {
    if (name.empty())
        return 0;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::string key = FoldCase(name);
    auto found = registry.registeredMessages.find(key);
    if (found != registry.registeredMessages.end())
        return found->second;
    if (registry.nextRegisteredMessage > kLastRegisteredMessage)
        return 0;
    const MessageId id = registry.nextRegisteredMessage++;
    registry.registeredMessages.emplace(std::move(key), id);
    return id;
}

bool PostMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    Registry& registry = TheRegistry();
    std::lock_guard registryLock(registry.mutex);
    auto found = registry.windows.find(window);
    if (found == registry.windows.end())
        return false;
    ThreadQueue& queue = *found->second.queue;
    {
        std::lock_guard queueLock(queue.mutex);
        if (queue.posted.size() >= kMaxPostedMessages)
            return false;
        queue.posted.push_back(Message{window, message, wParam, lParam});
    }
    queue.changed.notify_all();
    return true;
}

void PostQuitMessage(int exitCode) {
    ThreadQueue& own = CurrentQueue();
    std::lock_guard lock(own.mutex);
    own.quitPending = true;
    own.quitCode = exitCode;
}

bool GetMessage(Message& message) {
    ThreadQueue& own = CurrentQueue();
    std::unique_lock lock(own.mutex);
    WaitReady(own, lock, std::nullopt);
    message = *NextReady(own, true);
    return message.message != kWmQuit;
}

bool PeekMessage(Message& message, PeekMode mode) {
    ThreadQueue& own = CurrentQueue();
    std::lock_guard lock(own.mutex);
    std::optional<Message> next = NextReady(own, mode == PeekMode::kRemove);
    if (!next)
        return false;
    message = *next;
    return true;
}

bool WaitMessage(uint32_t timeoutMs) {
    ThreadQueue& own = CurrentQueue();
    std::unique_lock lock(own.mutex);
    std::optional<Clock::time_point> deadline;
    if (timeoutMs != kInfinite)
        deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    return WaitReady(own, lock, deadline);
}

LResult DispatchMessage(const Message& message) {
    std::shared_ptr<const WindowProcedure> procedure;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        auto found = registry.windows.find(message.window);
        if (found == registry.windows.end())
            return 0;
        procedure = found->second.procedure;
    }
    return (*procedure)(message.window, message.message, message.wParam, message.lParam);
}

bool SetTimer(WindowHandle window, uintptr_t timerId, uint32_t elapseMs) {
    if (timerId == 0)
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard registryLock(registry.mutex);
    auto found = registry.windows.find(window);
    if (found == registry.windows.end())
        return false;
    ThreadQueue& queue = *found->second.queue;
    const std::chrono::milliseconds interval(std::max<uint32_t>(elapseMs, 1));
    {
        std::lock_guard queueLock(queue.mutex);
        std::erase_if(queue.timers,
                      [&](const Timer& t) { return t.window == window && t.id == timerId; });
        queue.timers.push_back(Timer{window, timerId, interval, Clock::now() + interval});
    }
    queue.changed.notify_all();
    return true;
}

bool KillTimer(WindowHandle window, uintptr_t timerId) {
    Registry& registry = TheRegistry();
    std::lock_guard registryLock(registry.mutex);
    auto found = registry.windows.find(window);
    if (found == registry.windows.end())
        return false;
    ThreadQueue& queue = *found->second.queue;
    std::lock_guard queueLock(queue.mutex);
    return std::erase_if(queue.timers,
                         [&](const Timer& t) { return t.window == window && t.id == timerId; }) > 0;
}

}  // namespace platform
