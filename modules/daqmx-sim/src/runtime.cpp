// The exported NI-DAQmx calls: the task store cache, the table of loaded tasks, reads paced by
// each task's clock, and writes into sinks.
//
// Loaded tasks are held by shared ownership: a call works on its own reference, so a task that
// another thread clears stays valid until the last call on it has returned. Every blocking
// wait is on the task's condition variable and ends when the task is stopped or cleared.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#pragma GCC visibility push(default)
#include "daqmx/daqmx.h"
#include "daqmx/warblex_sim.h"
#pragma GCC visibility pop

#include "sources.h"
#include "store.h"
#include "wav.h"
#include "wav_cache.h"

namespace daqmxsim {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kStoreVariable = "WARBLEX_DAQMX_STORE";

// ---- the task store, read on first use and again whenever its name, time or size changes ----

struct StoreStamp {
    // Both the path and the file's own stamp take part in the comparison, so pointing the variable
    // at another file counts as a change just as editing the current file does.
    std::string path;
    FileStamp file;
    bool operator==(const StoreStamp&) const = default;
};

StoreStamp StampOf(const std::string& path) {
    StoreStamp stamp;
    stamp.path = path;
    // An empty path stands for an unset or empty variable; it keeps the default file stamp and the
    // file system is not asked.
    if (!path.empty())
        stamp.file = FileStamp::Of(path);
    return stamp;
}

// The mutex guards loaded, stamp and store, which change together in CurrentStore. A store is
// never altered once published: a reload puts a new object in its place, and callers that still
// hold the old one go on reading it.
struct StoreCache {
    std::mutex mutex;
    // Needed because an unset variable yields a stamp equal to the default one below. Without this
    // flag the first call would take that for a match and hand out a null store.
    bool loaded = false;
    StoreStamp stamp;
    std::shared_ptr<const Store> store;
    // The WAV sources of this version of the store, decoded once for all its loads.
    WavCache wavs;
};

StoreCache& Cache() {
    static StoreCache* cache = new StoreCache;  // never destroyed: abandoned threads may still call
    return *cache;
}

// Every failure prints one line and yields an empty store, never null, so callers can search the
// result without a check. CurrentStore caches that empty store as well, so the message is not
// printed again until the stamp changes.
std::shared_ptr<const Store> ReadStore(const StoreStamp& stamp) {
    auto empty = std::make_shared<const Store>();
    if (stamp.path.empty()) {
        std::fprintf(stderr, "daqmx: %s is not set: no devices and no tasks\n", kStoreVariable);
        return empty;
    }
    std::ifstream in(stamp.path, std::ios::binary);
    std::ostringstream text;
    // Streaming a buffer that yields no characters sets the fail bit, so a file of zero length
    // also ends up in this branch.
    if (!stamp.file.exists || !in || !(text << in.rdbuf())) {
        std::fprintf(stderr, "daqmx: %s: cannot be read: no devices and no tasks\n",
                     stamp.path.c_str());
        return empty;
    }
    // For a store at /data/sim/tasks.txt this is /data/sim; for a bare file name it is an empty
    // string.
    const std::string baseDir = std::filesystem::path(stamp.path).parent_path().string();
    StoreParseResult parsed = ParseTaskStore(text.str(), baseDir);
    if (!parsed.store) {
        std::fprintf(stderr, "daqmx: %s:%d: %s: no devices and no tasks\n", stamp.path.c_str(),
                     parsed.error.line, parsed.error.message.c_str());
        return empty;
    }
    return std::make_shared<const Store>(std::move(*parsed.store));
}

std::shared_ptr<const Store> CurrentStore() {
    const char* variable = std::getenv(kStoreVariable);
    // The stamp is taken before the file is read. If the file changes between the two, the cached
    // stamp is already out of date and the next call reads the file again; a stamp taken
    // afterwards could hide that change.
    StoreStamp stamp = StampOf(variable ? variable : "");
    StoreCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    if (!cache.loaded || !(cache.stamp == stamp)) {
        cache.store = ReadStore(stamp);
        cache.stamp = std::move(stamp);
        // The decoded files belong to the store just replaced. Sources of tasks that are already
        // loaded keep their own shared reference to the samples and are not affected.
        cache.wavs.Clear();
        cache.loaded = true;
    }
    // The caller gets its own reference and must hold it for as long as it uses pointers into the
    // store, because another thread may trigger a reload as soon as the lock is released.
    return cache.store;
}

bool SameName(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        // std::tolower is defined only for EOF and values that fit an unsigned char; a plain char
        // above 127 may be negative, hence the casts.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) {
            return false;
        }
    }
    return true;
}

// Exact match first, then without regard to case.
template <typename T>
const T* FindByName(const std::vector<T>& items, const char* name) {
    // The whole list is searched for an exact match before case is ignored. With "MIC" and "mic"
    // saved in that order, asking for "mic" finds the second entry, which a single loose pass
    // would miss.
    for (const T& item : items) {
        if (item.name == name) {
            return &item;
        }
    }
    for (const T& item : items) {
        if (SameName(item.name, name)) {
            return &item;
        }
    }
    return nullptr;
}

// ---- samples read per saved task name, for WarblexSimSamplesRead ----

// ---- and reads failed by an injected fault, for WarblexSimReadsFailed ----

struct ReadTally {
    std::mutex mutex;  // guards the maps only; each counter is its own atomic
    std::unordered_map<std::string, std::unique_ptr<std::atomic<int64_t>>> samples;
    std::unordered_map<std::string, std::unique_ptr<std::atomic<int64_t>>> failedReads;
};

ReadTally& Tally() {
    static ReadTally* tally = new ReadTally;  // never destroyed, as the store cache
    return *tally;
}

using TallyMap = std::unordered_map<std::string, std::unique_ptr<std::atomic<int64_t>>>;

// The counter of a task name in one of the tallies, made on first use; it lives as long as the
// process.
std::atomic<int64_t>& CounterOf(TallyMap ReadTally::*map, const std::string& name) {
    ReadTally& tally = Tally();
    std::lock_guard lock(tally.mutex);
    // The lookup adds an empty entry for a new name, which the check below fills with a counter at
    // zero. Entries are never removed, so the returned reference may be kept without the lock, as
    // TaskState does.
    auto& counter = (tally.*map)[name];
    if (!counter) {
        counter = std::make_unique<std::atomic<int64_t>>(0);
    }
    return *counter;
}

std::atomic<int64_t>& SamplesReadOf(const std::string& name) {
    return CounterOf(&ReadTally::samples, name);
}

std::atomic<int64_t>& FailedReadsOf(const std::string& name) {
    return CounterOf(&ReadTally::failedReads, name);
}

// ---- loaded tasks ----

struct TaskState {
    // The counters are looked up by config.name, not c.name, since c has been moved from by then.
    // This relies on config being declared before the two references, because members are
    // initialised in order of declaration.
    explicit TaskState(TaskConfig c)
        : config(std::move(c)),
          samplesRead(SamplesReadOf(config.name)),
          failedReads(FailedReadsOf(config.name)) {}

    // Guards the fields below that change after loading. The config is const and can be read
    // without it, and the two counters are atomics shared with other loads of the same task.
    std::mutex mutex;
    std::condition_variable changed;  // stop, clear, end of a read or write
    const TaskConfig config;
    std::vector<std::unique_ptr<Source>> sources;  // input tasks: one per channel
    bool cleared = false;
    bool running = false;
    bool busy = false;  // a read or write is in progress
    bool readAllAvailable = false;
    int64_t position = 0;         // samples per channel read or written since the load
    int64_t positionAtStart = 0;  // position when the task was last started
    // Together with positionAtStart this fixes the pace of reads: sample p is due (p -
    // positionAtStart) / (rate * speed) seconds after clockStart. The two must be set together, or
    // reads come too early or too late.
    SteadyClock::time_point clockStart{};
    SteadyClock::time_point outputFree{};  // when the samples written so far have been played
    int64_t reads = 0;
    // Holds one channel's block while a read is interleaved; kept between reads so that its memory
    // is reused.
    std::vector<double> scratch;
    std::atomic<int64_t>& samplesRead;  // of all loads of this task name
    std::atomic<int64_t>& failedReads;  // reads failed by read_fails_every, likewise
};

// Handles are numbers from this counter, not addresses. Counting starts at 1, so no handle is
// null, and since numbers are not handed out again, a handle kept after its task was cleared finds
// nothing instead of a newer task.
struct TaskTable {
    std::mutex mutex;
    uintptr_t next = 1;
    std::unordered_map<uintptr_t, std::shared_ptr<TaskState>> tasks;
};

TaskTable& Tasks() {
    static TaskTable* table = new TaskTable;  // never destroyed, as the store cache
    return *table;
}

// Returns null for an unknown or cleared handle. The table lock is released before the caller
// locks the task, so a task that is busy for long does not hold up calls on other tasks.
std::shared_ptr<TaskState> Find(TaskHandle handle) {
    TaskTable& table = Tasks();
    std::lock_guard lock(table.mutex);
    auto it = table.tasks.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.tasks.end() ? nullptr : it->second;
}

// One lock for all sinks, so that tasks writing to the same file append whole blocks one after the
// other.
std::mutex& SinkMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

SteadyClock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(seconds));
}

int16_t ToSample(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

// Marks the task busy for one read or write; waits while another one is in progress.
class BusyScope {
  public:
    // The lock must be held on entry. The busy flag is needed besides the mutex because a paced
    // call gives up the mutex while it waits; without the flag a second read could slip in and use
    // the same position.
    BusyScope(TaskState& task, std::unique_lock<std::mutex>& lock) : task_(task) {
        task_.changed.wait(lock, [&] { return !task_.busy || task_.cleared; });
        // After a clear, nobody gets the task, even if the earlier call is still unwinding. The
        // destructor then leaves the flag alone, since it may belong to that call.
        owns_ = !task_.cleared;
        if (owns_) {
            task_.busy = true;
        }
    }
    // Runs with the mutex held, provided the scope is declared after the lock, as in both callers.
    // All waiters are woken because different kinds of wait share the condition variable, and a
    // single wake-up could go to one that cannot proceed.
    ~BusyScope() {
        if (owns_) {
            task_.busy = false;
            task_.changed.notify_all();
        }
    }
    bool Owns() const { return owns_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    TaskState& task_;
    bool owns_ = false;
};

// Waits until `deadline`, the timeout (seconds, negative: none), a stop or a clear.
int32 WaitUntil(TaskState& task, std::unique_lock<std::mutex>& lock,
                SteadyClock::time_point deadline, double timeout) {
    // The earlier of deadline and timeout limits the wait. With a deadline 0.5 s away, a timeout
    // of 0.2 waits 0.2 s and reports a timeout, while a timeout of 1.0 waits 0.5 s and succeeds. A
    // deadline already past returns without sleeping.
    const SteadyClock::time_point now = SteadyClock::now();
    bool timesOut = false;
    if (timeout >= 0.0 && deadline > now + Seconds(timeout)) {
        deadline = now + Seconds(timeout);
        timesOut = true;
    }
    task.changed.wait_until(lock, deadline, [&] { return task.cleared || !task.running; });
    // Tested before running, because a clear also resets running and would otherwise be reported
    // as a stop.
    if (task.cleared) {
        return DAQmxErrorTaskCleared;
    }
    if (!task.running) {
        return DAQmxErrorTaskNotStarted;
    }
    return timesOut ? DAQmxErrorTimeout : DAQmxSuccess;
}

// The caller holds the task's mutex. Starting a running task succeeds and changes nothing, so its
// clock is not reset; a task stopped earlier carries on from its old position with a fresh clock.
int32 StartLocked(TaskState& task) {
    if (task.config.faults.startFails) {
        return DAQmxErrorStartFailed;
    }
    if (!task.running) {
        task.running = true;
        task.clockStart = SteadyClock::now();
        task.outputFree = task.clockStart;
        task.positionAtStart = task.position;
    }
    return DAQmxSuccess;
}

// A buffer size of 0 asks for the space needed, counting the terminating zero: "Dev1, Dev2" gives
// 11, and data may then be null. Otherwise a text that does not fit is either cut, leaving 4
// characters in a buffer of 5, or refused with an empty string and an error.
int32 CopyText(const std::string& text, char* data, uInt32 bufferSize, bool truncate) {
    const size_t need = text.size() + 1;
    if (bufferSize == 0) {
        return static_cast<int32>(std::min<size_t>(need, INT32_MAX));
    }
    if (!data) {
        return DAQmxErrorInvalidArgument;
    }
    if (need > bufferSize && !truncate) {
        data[0] = '\0';
        return DAQmxErrorBufferTooSmall;
    }
    const size_t n = std::min<size_t>(text.size(), bufferSize - 1);
    std::memcpy(data, text.data(), n);
    data[n] = '\0';
    return DAQmxSuccess;
}

std::string Join(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty()) {
            list += ", ";
        }
        list += name;
    }
    return list;
}

// Runs the body of an exported call; nothing thrown leaves the library.
template <typename F>
int32 Guarded(F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return DAQmxErrorInternal;
    }
}

struct ErrorText {
    int32 code;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {DAQmxSuccess, "No error."},
    {DAQmxErrorNoSuchTask, "There is no saved task of that name."},
    {DAQmxErrorInvalidTask, "The task handle is not a loaded task (it may have been cleared)."},
    {DAQmxErrorBufferTooSmall, "The buffer is too small for the result."},
    {DAQmxErrorTaskNotStarted, "The task is not running."},
    {DAQmxErrorReadFailed, "The read failed."},
    {DAQmxErrorWriteFailed, "The write failed."},
    {DAQmxErrorNoSuchDevice, "There is no device of that name."},
    {DAQmxErrorLoadFailed, "The saved task cannot be loaded."},
    {DAQmxErrorStartFailed, "The task cannot be started."},
    {DAQmxErrorInvalidArgument, "An argument is invalid (a null pointer, a count or a layout)."},
    {DAQmxErrorTaskCleared, "The task was cleared while the call was waiting."},
    {DAQmxErrorWrongDirection, "The task does not support this direction (read or write)."},
    {DAQmxErrorTimeout, "The operation did not complete within the timeout."},
    {DAQmxErrorInternal, "An internal error occurred in the runtime."},
    {DAQmxErrorSamplesNoLongerAvailable,
     "The samples asked for are no longer available: the buffer overran."},
};

// The names of a store's devices or tasks, in file order.
template <typename Config>
std::vector<std::string> NamesOf(const std::vector<Config>& configs) {
    std::vector<std::string> names;
    for (const Config& config : configs) {
        names.push_back(config.name);
    }
    return names;
}

}  // namespace
}  // namespace daqmxsim

using namespace daqmxsim;

extern "C" {

int32 DAQmxGetSysDevNames(char* data, uInt32 bufferSize) {
    return Guarded(
        [&] { return CopyText(Join(NamesOf(CurrentStore()->devices)), data, bufferSize, false); });
}

int32 DAQmxGetDevIsSimulated(const char device[], bool32* data) {
    return Guarded([&] {
        // Cleared before the checks, so a failed call leaves 0 in the result instead of whatever
        // the caller had there.
        if (data) {
            *data = 0;
        }
        if (!device || !data) {
            return DAQmxErrorInvalidArgument;
        }
        // Held in a local because the device found below points into this store, which another
        // thread may replace meanwhile.
        std::shared_ptr<const Store> store = CurrentStore();
        const DeviceConfig* found = FindByName(store->devices, device);
        if (!found) {
            return DAQmxErrorNoSuchDevice;
        }
        *data = found->simulated ? 1 : 0;
        return DAQmxSuccess;
    });
}

int32 DAQmxGetSysTasks(char* data, uInt32 bufferSize) {
    return Guarded(
        [&] { return CopyText(Join(NamesOf(CurrentStore()->tasks)), data, bufferSize, false); });
}

int32 DAQmxLoadTask(const char taskName[], TaskHandle* taskHandle) {
    return Guarded([&] {
        if (taskHandle) {
            *taskHandle = nullptr;
        }
        if (!taskName || !taskHandle) {
            return DAQmxErrorInvalidArgument;
        }
        std::shared_ptr<const Store> store = CurrentStore();
        const TaskConfig* config = FindByName(store->tasks, taskName);
        if (!config) {
            return DAQmxErrorNoSuchTask;
        }
        if (config->faults.loadFails) {
            return DAQmxErrorLoadFailed;
        }
        // The task takes a copy of its configuration, so a later edit of the store affects new
        // loads only. It becomes visible to other calls only when it enters the table, which is
        // why building its sources needs no lock.
        auto task = std::make_shared<TaskState>(*config);
        if (config->direction == Direction::Input) {
            for (const SourceConfig& sourceConfig : config->sources) {
                std::string error;
                std::unique_ptr<Source> source =
                    MakeSource(sourceConfig, config->rate, &Cache().wavs, &error);
                // A single channel without a source fails the whole load. The half-built task is
                // dropped here and the handle stays null.
                if (!source) {
                    std::fprintf(stderr, "daqmx: task %s: %s\n", config->name.c_str(),
                                 error.c_str());
                    return DAQmxErrorLoadFailed;
                }
                task->sources.push_back(std::move(source));
            }
        }
        // The table is locked only after the sources are made, so decoding a large WAV file does
        // not block calls on other tasks.
        TaskTable& table = Tasks();
        std::lock_guard lock(table.mutex);
        const uintptr_t id = table.next++;
        table.tasks.emplace(id, std::move(task));
        *taskHandle = reinterpret_cast<TaskHandle>(id);
        return DAQmxSuccess;
    });
}

int32 DAQmxSetReadReadAllAvailSamp(TaskHandle taskHandle, bool32 data) {
    return Guarded([&] {
        std::shared_ptr<TaskState> task = Find(taskHandle);
        if (!task) {
            return DAQmxErrorInvalidTask;
        }
        std::lock_guard lock(task->mutex);
        task->readAllAvailable = data != 0;
        return DAQmxSuccess;
    });
}

int32 DAQmxGetTaskChannels(TaskHandle taskHandle, char data[], uInt32 bufferSize) {
    return Guarded([&] {
        std::shared_ptr<TaskState> task = Find(taskHandle);
        if (!task) {
            return DAQmxErrorInvalidTask;
        }
        // No task lock is taken: the channel names are part of the const config and Find's
        // reference keeps the task alive.
        return CopyText(Join(task->config.channels), data, bufferSize, false);
    });
}

int32 DAQmxStartTask(TaskHandle taskHandle) {
    return Guarded([&] {
        std::shared_ptr<TaskState> task = Find(taskHandle);
        if (!task) {
            return DAQmxErrorInvalidTask;
        }
        std::lock_guard lock(task->mutex);
        return StartLocked(*task);
    });
}

int32 DAQmxStopTask(TaskHandle taskHandle) {
    return Guarded([&] {
        std::shared_ptr<TaskState> task = Find(taskHandle);
        if (!task) {
            return DAQmxErrorInvalidTask;
        }
        std::lock_guard lock(task->mutex);
        // The position is kept, so a later start goes on with the next sample. The notification
        // ends a paced wait at once: a waiting read returns DAQmxErrorTaskNotStarted.
        task->running = false;
        task->changed.notify_all();
        return DAQmxSuccess;
    });
}

int32 DAQmxClearTask(TaskHandle taskHandle) {
    return Guarded([&] {
        // Declared outside the block and before the task's lock, so the last reference cannot go
        // away while the task's own mutex is still held.
        std::shared_ptr<TaskState> task;
        {
            TaskTable& table = Tasks();
            std::lock_guard lock(table.mutex);
            auto it = table.tasks.find(reinterpret_cast<uintptr_t>(taskHandle));
            if (it == table.tasks.end()) {
                return DAQmxErrorInvalidTask;
            }
            // Taking the task out of the table comes first: from here on new calls get
            // DAQmxErrorInvalidTask, as does a second clear. Calls that already hold a reference
            // are woken below and see the cleared flag.
            task = std::move(it->second);
            table.tasks.erase(it);
        }
        std::lock_guard lock(task->mutex);
        task->cleared = true;
        task->running = false;
        task->changed.notify_all();
        return DAQmxSuccess;
    });
}

int32 DAQmxReadAnalogF64(TaskHandle taskHandle, int32 numSampsPerChan, float64 timeout,
                         bool32 fillMode, float64 readArray[], uInt32 arraySizeInSamps,
                         int32* sampsPerChanRead, bool32* /*reserved*/) {
    return Guarded([&] {
        // Set to 0 up front, so that every error path reports no samples.
        if (sampsPerChanRead) {
            *sampsPerChanRead = 0;
        }
        std::shared_ptr<TaskState> task = Find(taskHandle);
        if (!task) {
            return DAQmxErrorInvalidTask;
        }
        if (numSampsPerChan <= 0 || !readArray ||
            (fillMode != DAQmx_Val_GroupByChannel && fillMode != DAQmx_Val_GroupByScanNumber)) {
            return DAQmxErrorInvalidArgument;
        }
        // The order of these locals matters: on return the busy mark goes first, still under the
        // lock, then the lock, and last the reference that keeps the mutex alive.
        std::unique_lock lock(task->mutex);
        BusyScope busy(*task, lock);
        if (!busy.Owns()) {
            return DAQmxErrorTaskCleared;
        }
        const TaskConfig& config = task->config;
        if (config.direction != Direction::Input) {
            return DAQmxErrorWrongDirection;
        }
        if (!task->running) {
            return DAQmxErrorTaskNotStarted;
        }
        const size_t channels = config.channels.size();
        const size_t n = static_cast<size_t>(numSampsPerChan);
        // The array size counts samples over all channels: 2 channels of 4800 samples need 9600.
        if (channels * n > arraySizeInSamps) {
            return DAQmxErrorBufferTooSmall;
        }
        // Counts reads that passed the checks above, including those that fail or time out below.
        // With readFailsEvery at 3, reads 3, 6 and 9 fail; with readHangsAfter at 5, the sixth
        // read is the first to hang.
        const int64_t readNumber = ++task->reads;
        if (config.faults.readHangsAfter > 0 && readNumber > config.faults.readHangsAfter) {
            // A stop does not end this wait, only a clear does. The timeout is not applied either,
            // and since the task stays busy, further reads queue up behind this one until the
            // clear.
            task->changed.wait(lock, [&] { return task->cleared; });
            return DAQmxErrorTaskCleared;
        }
        if (config.faults.readFailsEvery > 0 && readNumber % config.faults.readFailsEvery == 0) {
            task->failedReads.fetch_add(1, std::memory_order_relaxed);
            // The position is unchanged, so the next read that succeeds delivers the samples this
            // one would have given.
            return DAQmxErrorReadFailed;
        }
        // Only the first sample of the block decides whether the read is fast: fastFirst is inside
        // the span and fastEnd is not. A block that starts inside and runs past the end is still
        // delivered at once.
        const int64_t index = config.offset + task->position;
        if (config.clock == Clock::Realtime && index >= config.fastFirst &&
            index < config.fastEnd) {
            // Inside the fast span: at once, and the clock goes on from the end of this read.
            task->clockStart = SteadyClock::now();
            task->positionAtStart = task->position + numSampsPerChan;
        } else if (config.clock == Clock::Realtime) {
            // A block is due when its last sample would have been acquired, counted from the start
            // and not from the previous read, so delays in the caller do not add up. At 48000
            // samples per second and speed 1, two reads of 4800 are due after 0.1 s and 0.2 s.
            const double due =
                static_cast<double>(task->position - task->positionAtStart + numSampsPerChan) /
                (config.rate * config.speed);
            const int32 status = WaitUntil(*task, lock, task->clockStart + Seconds(due), timeout);
            // A read that times out leaves the position alone, so a retry asks for the same block
            // with the same due time.
            if (status != DAQmxSuccess) {
                return status;
            }
        }
        if (fillMode == DAQmx_Val_GroupByChannel) {
            for (size_t c = 0; c < channels; ++c) {
                task->sources[c]->Generate(index, readArray + c * n, n);
            }
        } else {
            // Sources write consecutive samples, so each channel is made in the scratch buffer and
            // then spread out. With 2 channels, sample 2 of channel 1 lands at index 2 * 2 + 1 =
            // 5.
            task->scratch.resize(n);
            for (size_t c = 0; c < channels; ++c) {
                task->sources[c]->Generate(index, task->scratch.data(), n);
                for (size_t i = 0; i < n; ++i) {
                    readArray[i * channels + c] = task->scratch[i];
                }
            }
        }
        task->position += numSampsPerChan;
        task->samplesRead.fetch_add(numSampsPerChan, std::memory_order_relaxed);
        if (sampsPerChanRead) {
            *sampsPerChanRead = numSampsPerChan;
        }
        return DAQmxSuccess;
    });
}

int32 DAQmxWriteAnalogF64(TaskHandle taskHandle, int32 numSampsPerChan, bool32 autoStart,
                          float64 timeout, bool32 dataLayout, const float64 writeArray[],
                          int32* sampsPerChanWritten, bool32* /*reserved*/) {
    return Guarded([&] {
        if (sampsPerChanWritten) {
            *sampsPerChanWritten = 0;
        }
        std::shared_ptr<TaskState> task = Find(taskHandle);
        if (!task) {
            return DAQmxErrorInvalidTask;
        }
        // Unlike a read, a write of zero samples is valid, and its array may then be null.
        if (numSampsPerChan < 0 || (numSampsPerChan > 0 && !writeArray) ||
            (dataLayout != DAQmx_Val_GroupByChannel && dataLayout != DAQmx_Val_GroupByScanNumber)) {
            return DAQmxErrorInvalidArgument;
        }
        std::unique_lock lock(task->mutex);
        BusyScope busy(*task, lock);
        if (!busy.Owns()) {
            return DAQmxErrorTaskCleared;
        }
        const TaskConfig& config = task->config;
        if (config.direction != Direction::Output) {
            return DAQmxErrorWrongDirection;
        }
        if (!task->running) {
            if (!autoStart) {
                return DAQmxErrorTaskNotStarted;
            }
            // An automatic start happens before the write fault is tested, so the task stays
            // running even if the write then fails.
            const int32 status = StartLocked(*task);
            if (status != DAQmxSuccess) {
                return status;
            }
        }
        if (config.faults.writeFails) {
            return DAQmxErrorWriteFailed;
        }
        const size_t channels = config.channels.size();
        const size_t n = static_cast<size_t>(numSampsPerChan);
        SteadyClock::time_point played{};
        if (config.clock == Clock::Realtime) {
            // Output queues behind what has been written before, or begins now if that has already
            // been played. At 48000 samples per second and speed 1, 4800 samples take 0.1 s.
            played = std::max(task->outputFree, SteadyClock::now()) +
                     Seconds(static_cast<double>(numSampsPerChan) / (config.rate * config.speed));
            if (timeout >= 0.0 && played > SteadyClock::now() + Seconds(timeout)) {
                const int32 status = WaitUntil(*task, lock, played, timeout);
                // The block would not finish in time, so nothing is written. The call still waits
                // out the timeout, and a wait that ends normally is reported as a timeout because
                // no samples were taken.
                return status == DAQmxSuccess ? DAQmxErrorTimeout : status;
            }
        }
        if (config.sink.kind == SinkKind::Wav && channels > 0 && n > 0) {
            std::vector<int16_t> frames(channels * n);
            for (size_t i = 0; i < n; ++i) {
                for (size_t c = 0; c < channels; ++c) {
                    const double value = dataLayout == DAQmx_Val_GroupByChannel
                                             ? writeArray[c * n + i]
                                             : writeArray[i * channels + c];
                    // Frames are stored interleaved whatever the caller's layout. In channel order
                    // with 2 channels of 3 samples, channel 1's first value is read from index 3
                    // and stored at index 1.
                    frames[i * channels + c] = ToSample(value);
                }
            }
            const auto rate = static_cast<uint32_t>(std::lround(config.rate));
            std::lock_guard sinkLock(SinkMutex());
            if (!AppendWav16(config.sink.path, static_cast<int>(channels), std::max(rate, 1u),
                             frames.data(), n)) {
                return DAQmxErrorWriteFailed;
            }
        }
        task->position += numSampsPerChan;
        if (sampsPerChanWritten) {
            *sampsPerChanWritten = numSampsPerChan;
        }
        if (config.clock == Clock::Realtime) {
            task->outputFree = played;
            // The samples are already in the sink and counted, so this wait only imitates playing
            // time and ignores the timeout, which was checked above. A stop cuts it short and the
            // write still succeeds.
            const int32 status = WaitUntil(*task, lock, played, -1.0);
            if (status == DAQmxErrorTaskCleared) {
                return status;  // the samples are in the sink; the task is gone
            }
        }
        return DAQmxSuccess;
    });
}

namespace {

int64 TallyOf(TallyMap ReadTally::*map, const char taskName[]) {
    try {
        if (!taskName) {
            return -1;
        }
        ReadTally& tally = Tally();
        std::lock_guard lock(tally.mutex);
        // Uses find so that asking about a name does not create a counter: an unknown name gives 0
        // and a null one -1. The name must match the saved spelling exactly, although loading
        // ignores case; a task saved as "Mic" and loaded as "mic" is counted under "Mic".
        auto it = (tally.*map).find(taskName);
        return it == (tally.*map).end() ? 0 : it->second->load(std::memory_order_relaxed);
    } catch (...) {
        return -1;
    }
}

}  // namespace

int64 WarblexSimSamplesRead(const char taskName[]) {
    return TallyOf(&ReadTally::samples, taskName);
}

int64 WarblexSimReadsFailed(const char taskName[]) {
    return TallyOf(&ReadTally::failedReads, taskName);
}

int32 DAQmxGetErrorString(int32 errorCode, char errorString[], uInt32 bufferSize) {
    return Guarded([&] {
        const char* text = "Unknown status code.";
        for (const ErrorText& entry : kErrorTexts) {
            if (entry.code == errorCode) {
                text = entry.text;
            }
        }
        // The text is cut to fit rather than refused, so a caller with a short buffer still gets
        // the beginning of the message.
        return CopyText(text, errorString, bufferSize, true);
    });
}

}  // extern "C"
