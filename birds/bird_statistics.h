#pragma once

#include <atomic>
#include <cstdint>

namespace warblex {

// Running totals of what a bird's recorder did, for summaries. The recorder adds to them on its
// audio thread; anyone may read them at any time. Relaxed atomics: each total is exact, but two
// totals read one after the other may be from different blocks.
struct BirdStatistics {
    std::atomic<uint64_t> bytesProcessed{0};  // audio that reached the recorder
    std::atomic<uint32_t> filesKept{0};       // recordings moved to the completed folder
    std::atomic<uint32_t> filesDiscarded{0};  // recordings deleted
    std::atomic<uint64_t> bytesKept{0};       // audio in the kept recordings
    // Writes that failed (file creation, a block, the header): each lost audio or a file.
    std::atomic<uint32_t> writeFailures{0};
    // Recordings to keep that could not be moved out of the temporary folder; they stay there,
    // complete, under their own name.
    std::atomic<uint32_t> filesLeftInTemp{0};
    // Blocks of recordings that never reached the file writer because its queue was full (a
    // disk too slow for several seconds); the recordings go on without them.
    std::atomic<uint32_t> blocksLost{0};
    // Lines of the recording log (recordings.jsonl) written, and those that could not be.
    std::atomic<uint32_t> logLinesWritten{0};
    std::atomic<uint32_t> logWriteFailures{0};

    void Reset() {
        bytesProcessed.store(0, std::memory_order_relaxed);
        filesKept.store(0, std::memory_order_relaxed);
        filesDiscarded.store(0, std::memory_order_relaxed);
        bytesKept.store(0, std::memory_order_relaxed);
        writeFailures.store(0, std::memory_order_relaxed);
        filesLeftInTemp.store(0, std::memory_order_relaxed);
        blocksLost.store(0, std::memory_order_relaxed);
        logLinesWritten.store(0, std::memory_order_relaxed);
        logWriteFailures.store(0, std::memory_order_relaxed);
    }
};

}  // namespace warblex
