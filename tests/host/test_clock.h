#pragma once

#include <atomic>
#include <cstdint>

#include "host/wall_clock.h"

namespace hosttest {

// A clock that stands where a test puts it, in a time zone of a fixed offset; it counts how
// often it is read, so that a test knows when a run has seen a new time. Any thread.
class TestClock : public warblex::host::WallClock {
  public:
    TestClock(int64_t unixMilliseconds, int32_t utcOffsetSeconds)
        : now_(unixMilliseconds), offset_(utcOffsetSeconds) {}

    int64_t NowMilliseconds() const override {
        reads_.fetch_add(1);
        return now_.load();
    }
    int32_t UtcOffsetSecondsAt(int64_t) const override { return offset_; }

    void Set(int64_t unixMilliseconds) { now_.store(unixMilliseconds); }
    uint64_t Reads() const { return reads_.load(); }

  private:
    std::atomic<int64_t> now_;
    const int32_t offset_;
    mutable std::atomic<uint64_t> reads_{0};
};

}  // namespace hosttest
