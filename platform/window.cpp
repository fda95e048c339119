#include "platform/window.h"

#include <linux/futex.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/post_queue.h"
#include "platform/thread.h"

namespace platform {
namespace {

// How the layer works. Posting is the one call that comes from audio threads, so it takes no
// lock and allocates nothing:
// - each thread's queue holds a PostQueue of kMaxPostedMessages cells, allocated when the
//   thread first uses the layer; a post claims a cell, fills it and wakes the owner through a
//   futex on the queue's wake counter;
// - a post finds the queue in a table indexed by the window handle (handles are handed out in
//   order and never reused), whose chunks are allocated by CreateWindow; a destroyed window's
//   slot is emptied, so later posts fail;
// - queues are never freed: a thread that ends hands its queue back to a pool for the next
//   thread, so a post that read a slot just before it was emptied still writes into a live
//   queue. Whatever a queue holds for a window that is not (or no longer) its owner's is
//   dropped when the owner retrieves it, which is how a destroyed window's queued messages go.
// Everything else (creating, destroying, timers, registered messages) is done by owner threads
// or the host and keeps the registry's mutex.

using Clock = std::chrono::steady_clock;

struct Timer {
    WindowHandle window;
    uintptr_t id;
    std::chrono::milliseconds interval;
    Clock::time_point due;
};

struct ThreadQueue {
    PostQueue<Message> posted{kMaxPostedMessages};
    // Bumped by every post and timer change; the owner sleeps on it with a futex while
    // `sleepers` is non-zero.
    std::atomic<uint32_t> wakeCounter{0};
    std::atomic<uint32_t> sleepers{0};
    // An eventfd that posts also signal, once the owner has asked for one (MessageWakeDescriptor);
    // kept with the queue for good, so a post that read it never writes to a closed descriptor.
    std::atomic<int> wakeDescriptor{-1};
    std::mutex timerMutex;  // timers are set and killed from any thread
    std::vector<Timer> timers;
    // The owner's alone.
    bool quitPending = false;
    int quitCode = 0;
};

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "the wake counter is a futex word");

void WakeOwner(ThreadQueue& queue) {
    queue.wakeCounter.fetch_add(1, std::memory_order_seq_cst);
    if (queue.sleepers.load(std::memory_order_seq_cst) != 0) {
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&queue.wakeCounter), FUTEX_WAKE_PRIVATE,
                INT32_MAX, nullptr, nullptr, 0);
    }
    const int descriptor = queue.wakeDescriptor.load(std::memory_order_seq_cst);
    if (descriptor >= 0) {
        // Adding to an eventfd neither blocks (it is non-blocking) nor allocates; a counter at
        // its maximum only means that the owner has a wake-up pending already.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof one);
    }
}

// Sleeps while the wake counter still holds `seen`, at most until `wakeAt`.
void SleepOn(ThreadQueue& queue, uint32_t seen, std::optional<Clock::time_point> wakeAt) {
    timespec timeout{};
    timespec* limit = nullptr;
    if (wakeAt) {
        const auto left = std::max(Clock::duration::zero(), *wakeAt - Clock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
        timeout.tv_nsec = static_cast<long>(ns % 1000000000);
        limit = &timeout;
    }
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&queue.wakeCounter), FUTEX_WAIT_PRIVATE, seen,
            limit, nullptr, 0);
}

// Reads the queue's wake descriptor, if it has one, so that it is unreadable until the next post.
void ClearWake(ThreadQueue& queue) {
    const int descriptor = queue.wakeDescriptor.load(std::memory_order_seq_cst);
    if (descriptor >= 0) {
        uint64_t pending = 0;
        [[maybe_unused]] const ssize_t taken = read(descriptor, &pending, sizeof pending);
    }
}

struct WindowRecord {
    ThreadQueue* queue;
    uint64_t ownerThreadId;
    std::shared_ptr<const WindowProcedure> procedure;
    bool destroying = false;  // inside DestroyWindow's kWmDestroy call
};

// The handle-to-queue table read by posts.
constexpr size_t kSlotsPerChunk = 4096;
constexpr size_t kSlotChunks = 4096;
struct SlotChunk {
    std::atomic<ThreadQueue*> queue[kSlotsPerChunk] = {};
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<WindowHandle, WindowRecord> windows;
    WindowHandle nextHandle = 1;
    std::unordered_map<std::string, MessageId> registeredMessages;
    MessageId nextRegisteredMessage = kFirstRegisteredMessage;
    std::atomic<SlotChunk*> chunks[kSlotChunks] = {};  // allocated under `mutex`, never freed
    std::mutex poolMutex;
    std::vector<ThreadQueue*> freeQueues;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: threads may post during exit
    return *registry;
}

// The slot of `window`, or null when the table has none for it.
std::atomic<ThreadQueue*>* SlotOf(Registry& registry, WindowHandle window) {
    if (window == kNoWindow || window >= kSlotChunks * kSlotsPerChunk)
        return nullptr;
    SlotChunk* chunk = registry.chunks[window / kSlotsPerChunk].load(std::memory_order_acquire);
    return chunk != nullptr ? &chunk->queue[window % kSlotsPerChunk] : nullptr;
}

bool OwnedBy(Registry& registry, WindowHandle window, const ThreadQueue& queue) {
    std::atomic<ThreadQueue*>* slot = SlotOf(registry, window);
    return slot != nullptr && slot->load(std::memory_order_acquire) == &queue;
}

// Gives the calling thread a queue, and at thread exit destroys the windows the thread still
// owns (so that posting to them fails) and hands the queue back.
struct ThreadQueueOwner {
    ThreadQueue* queue = nullptr;

    ThreadQueueOwner() {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.poolMutex);
        if (registry.freeQueues.empty()) {
            queue = new ThreadQueue;  // never freed; see above
        } else {
            queue = registry.freeQueues.back();
            registry.freeQueues.pop_back();
        }
    }

    ~ThreadQueueOwner() {
        Registry& registry = TheRegistry();
        {
            std::lock_guard registryLock(registry.mutex);
            std::erase_if(registry.windows, [&](const auto& entry) {
                if (entry.second.queue != queue)
                    return false;
                SlotOf(registry, entry.first)->store(nullptr, std::memory_order_release);
                return true;
            });
        }
        Message dropped;
        while (queue->posted.Pop(dropped)) {
        }
        {
            std::lock_guard timerLock(queue->timerMutex);
            queue->timers.clear();
        }
        queue->quitPending = false;
        queue->quitCode = 0;
        ClearWake(*queue);  // the next owner starts without a stale wake-up
        std::lock_guard lock(registry.poolMutex);
        registry.freeQueues.push_back(queue);
    }
};

ThreadQueue& CurrentQueue() {
    thread_local ThreadQueueOwner owner;
    return *owner.queue;
}

std::string FoldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// The next message of the owner's `queue` without waiting.
std::optional<Message> NextReady(ThreadQueue& queue, bool remove) {
    Registry& registry = TheRegistry();
    Message message;
    while (queue.posted.Peek(message)) {
        if (OwnedBy(registry, message.window, queue)) {
            if (remove)
                queue.posted.Pop(message);
            return message;
        }
        queue.posted.Pop(message);  // for a window destroyed since, or of a former owner
    }
    if (queue.quitPending) {
        Message quit{kNoWindow, kWmQuit, static_cast<WParam>(queue.quitCode), 0};
        if (remove)
            queue.quitPending = false;
        return quit;
    }
    std::lock_guard lock(queue.timerMutex);
    const Clock::time_point now = Clock::now();
    Timer* earliest = nullptr;
    for (Timer& timer : queue.timers) {
        if (timer.due <= now && (earliest == nullptr || timer.due < earliest->due)) {
            earliest = &timer;
        }
    }
    if (earliest == nullptr)
        return std::nullopt;
    Message tick{earliest->window, kWmTimer, earliest->id, 0};
    if (remove)
        earliest->due = now + earliest->interval;
    return tick;
}

// Waits on the owner's `queue` until something is ready or `deadline` passes.
bool WaitReady(ThreadQueue& queue, std::optional<Clock::time_point> deadline) {
    for (;;) {
        queue.sleepers.fetch_add(1, std::memory_order_seq_cst);
        const uint32_t seen = queue.wakeCounter.load(std::memory_order_seq_cst);
        if (NextReady(queue, false)) {
            queue.sleepers.fetch_sub(1, std::memory_order_seq_cst);
            return true;
        }
        std::optional<Clock::time_point> wakeAt = deadline;
        {
            std::lock_guard lock(queue.timerMutex);
            for (const Timer& timer : queue.timers) {
                if (!wakeAt || timer.due < *wakeAt)
                    wakeAt = timer.due;
            }
        }
        if (deadline && Clock::now() >= *deadline) {
            queue.sleepers.fetch_sub(1, std::memory_order_seq_cst);
            return NextReady(queue, false).has_value();
        }
        SleepOn(queue, seen, wakeAt);
        queue.sleepers.fetch_sub(1, std::memory_order_seq_cst);
    }
}

}  // namespace

WindowHandle CreateWindow(WindowProcedure procedure) {
    if (!procedure)
        return kNoWindow;
    ThreadQueue& own = CurrentQueue();
    auto shared = std::make_shared<const WindowProcedure>(std::move(procedure));
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const WindowHandle handle = registry.nextHandle;
    if (handle >= kSlotChunks * kSlotsPerChunk)
        return kNoWindow;  // some 16 million windows made in one run
    std::atomic<SlotChunk*>& chunk = registry.chunks[handle / kSlotsPerChunk];
    if (chunk.load(std::memory_order_relaxed) == nullptr)
        chunk.store(new SlotChunk, std::memory_order_release);
    ++registry.nextHandle;
    registry.windows.emplace(handle,
                             WindowRecord{&own, CurrentThreadId(), std::move(shared), false});
    SlotOf(registry, handle)->store(&own, std::memory_order_release);
    return handle;
}

bool DestroyWindow(WindowHandle window) {
    ThreadQueue& own = CurrentQueue();
    Registry& registry = TheRegistry();
    std::shared_ptr<const WindowProcedure> procedure;
    {
        std::lock_guard lock(registry.mutex);
        auto found = registry.windows.find(window);
        if (found == registry.windows.end() || found->second.queue != &own)
            return false;
        if (found->second.destroying)
            return true;  // called again from its own kWmDestroy
        found->second.destroying = true;
        procedure = found->second.procedure;
    }
    (*procedure)(window, kWmDestroy, 0, 0);
    {
        std::lock_guard registryLock(registry.mutex);
        SlotOf(registry, window)->store(nullptr, std::memory_order_release);
        registry.windows.erase(window);
    }
    // Its queued messages are dropped as they come up (NextReady); its timers go now.
    std::lock_guard timerLock(own.timerMutex);
    std::erase_if(own.timers, [window](const Timer& t) { return t.window == window; });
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
    return found == registry.windows.end() ? 0 : found->second.ownerThreadId;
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
    // Lock-free and allocation-free: called from audio threads.
    std::atomic<ThreadQueue*>* slot = SlotOf(TheRegistry(), window);
    ThreadQueue* queue = slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
    if (queue == nullptr || !queue->posted.TryPush(Message{window, message, wParam, lParam}))
        return false;
    WakeOwner(*queue);
    return true;
}

void PostQuitMessage(int exitCode) {
    ThreadQueue& own = CurrentQueue();
    own.quitPending = true;
    own.quitCode = exitCode;
}

bool GetMessage(Message& message) {
    ThreadQueue& own = CurrentQueue();
    WaitReady(own, std::nullopt);
    message = *NextReady(own, true);
    return message.message != kWmQuit;
}

bool PeekMessage(Message& message, PeekMode mode) {
    ThreadQueue& own = CurrentQueue();
    std::optional<Message> next = NextReady(own, mode == PeekMode::kRemove);
    if (!next)
        return false;
    message = *next;
    return true;
}

bool WaitMessage(uint32_t timeoutMs) {
    ThreadQueue& own = CurrentQueue();
    std::optional<Clock::time_point> deadline;
    if (timeoutMs != kInfinite)
        deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    return WaitReady(own, deadline);
}

int MessageWakeDescriptor() {
    ThreadQueue& own = CurrentQueue();
    int descriptor = own.wakeDescriptor.load(std::memory_order_seq_cst);
    if (descriptor < 0) {
        descriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (descriptor < 0)
            return -1;
        own.wakeDescriptor.store(descriptor, std::memory_order_seq_cst);
        // Whatever was posted before the descriptor existed is waiting already.
        if (NextReady(own, false)) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof one);
        }
    }
    return descriptor;
}

void ClearMessageWake() {
    ClearWake(CurrentQueue());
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
        std::lock_guard timerLock(queue.timerMutex);
        std::erase_if(queue.timers,
                      [&](const Timer& t) { return t.window == window && t.id == timerId; });
        queue.timers.push_back(Timer{window, timerId, interval, Clock::now() + interval});
    }
    WakeOwner(queue);
    return true;
}

bool KillTimer(WindowHandle window, uintptr_t timerId) {
    Registry& registry = TheRegistry();
    std::lock_guard registryLock(registry.mutex);
    auto found = registry.windows.find(window);
    if (found == registry.windows.end())
        return false;
    ThreadQueue& queue = *found->second.queue;
    std::lock_guard timerLock(queue.timerMutex);
    return std::erase_if(queue.timers,
                         [&](const Timer& t) { return t.window == window && t.id == timerId; }) > 0;
}

}  // namespace platform
