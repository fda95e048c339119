/*
 * Answers how many bytes a folder's file system has left, from statvfs or from a test hook when
 * one is set.
 */
#include "platform/free_space.h"

#include <sys/statvfs.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {
std::atomic<FreeBytesHook> freeBytesHook{nullptr};
}  // namespace

void SetFreeBytesHookForTesting(FreeBytesHook hook) {
    freeBytesHook.store(hook, std::memory_order_seq_cst);
}

std::optional<uint64_t> FreeBytes(const std::string& folder) {
    if (const FreeBytesHook hook = freeBytesHook.load(std::memory_order_seq_cst))
        return hook(folder);
    struct statvfs status {};
    int result;
    do {
        result = ::statvfs(folder.c_str(), &status);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return std::nullopt;
    // Widening both factors first keeps large products whole: 3,000,000 blocks of 4096 bytes make
    // 12,288,000,000, beyond 32 bits.
    return static_cast<uint64_t>(status.f_bavail) * static_cast<uint64_t>(status.f_frsize);
}

}  // namespace platform
