/*
 * Moves samples from the client's ring to the bound streams on a thread of its own. Start makes
 * the buffers, binds the streams, opens the client and starts the thread last; Stop undoes this in
 * reverse. The loop gathers floats until a block is full, then converts and delivers it, and it
 * sleeps when the ring runs short.
 */
#include "modules/jack/jack_capture.h"

#include <new>
#include <system_error>

#include "modules/common/sample_conversion.h"
#include "modules/jack/module_identity.h"

namespace jackmod {

JackCapture::JackCapture(const JackDevice& device, int32_t groupKey)
    : device_(device), groupKey_(groupKey) {}

JackCapture::~JackCapture() {
    Stop();
}

IoResult JackCapture::Start() {
    if (IsRunning())
        return IoOk;
    values_.reset(new (std::nothrow) float[kBlockSamples]);
    samples_.reset(new (std::nothrow) int16_t[kBlockSamples]);
    if (!values_ || !samples_ || !fanOut_.Bind(Streams(), 1, kBlockSamples))
        return IoOutOfMemory;
    if (!client_.Open("warblex-in", JackPortClient::Role::Capture, device_.PortName(),
                      kRingSamples)) {
        return IoFailed;
    }
    stopRequested_.store(false);
    try {
        thread_ = platform::Thread([this] { DeliveryLoop(); });
    } catch (const std::system_error&) {
        client_.Close();
        return IoFailed;
    }
    return IoOk;
}

IoResult JackCapture::Stop() {
    if (!IsRunning())
        return IoOk;
    stopRequested_.store(true);
    // The loop uses client_ without a lock, so the thread must have ended before the client is
    // closed.
    thread_.Join();
    client_.Close();
    return IoOk;
}

void JackCapture::DeliverBlock(size_t count) {
    module_common::SamplesFromFloats(values_.get(), samples_.get(), count);
    fanOut_.Deliver(samples_.get(), count);
}

void JackCapture::DeliveryLoop() {
    size_t got = 0;
    uint64_t lostReported = 0;
    while (!stopRequested_.load()) {
        // Seen before the ring is read: whatever the server wrote before it went is taken.
        const bool gone = client_.Gone();
        // Fills the rest of the block: with 1500 samples in hand at most 548 more are taken, so
        // values_ is never overrun.
        got += client_.Take(values_.get() + got, kBlockSamples - got);
        if (got == kBlockSamples) {
            DeliverBlock(got);
            got = 0;
            continue;
        }
        // Samples the ring had no room for, and cycles the server says went wrong.
        const uint64_t lost = client_.LostSamples() + client_.Xruns();
        // Several losses between two polls give one event. Full blocks skip this check, so a
        // report waits until the ring holds less than a block.
        if (lost != lostReported) {
            lostReported = lost;
            fanOut_.Notify(IoEventInputOverrun);
        }
        if (gone && client_.Available() == 0) {
            if (got > 0)
                DeliverBlock(got);
            fanOut_.Notify(IoEventInputLost);
            return;
        }
        platform::SleepMs(kPollMs);
    }
}

}  // namespace jackmod
