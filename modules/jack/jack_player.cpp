/*
 * Feeds a sound's chunks through the ring to the port and waits at its end until they have been
 * played. Each wait polls the client and also gives up when the server is gone, since nothing
 * would empty the ring any more.
 */
#include "modules/jack/jack_player.h"

#include <new>

#include "platform/thread.h"

namespace jackmod {

JackPlayer::JackPlayer(const JackDevice& device, IoStreamRecord& record)
    : FilePlayer(record), device_(device) {}

JackPlayer::~JackPlayer() {
    Stop();
}

bool JackPlayer::OpenOutput() {
    values_.reset(new (std::nothrow) float[kChunkSamples]);
    return values_ && client_.Open("warblex-out", JackPortClient::Role::Playback,
                                   device_.PortName(), kRingSamples);
}

void JackPlayer::WriteChunk(const double* chunk, size_t count) {
    for (size_t i = 0; i < count; ++i)
        values_[i] = static_cast<float>(chunk[i] / 32768.0);
    size_t done = 0;
    while (done < count && !client_.Gone()) {
        const size_t put = client_.Put(values_.get() + done, count - done);
        done += put;
        if (put == 0)
            platform::SleepMs(kPollMs);
    }
}

void JackPlayer::EndSound(bool cancelled) {
    if (cancelled)
        client_.Flush();
    while (!client_.Drained() && !client_.Gone())
        platform::SleepMs(kPollMs);
    // The cycle that took the last samples hands them to the port's readers; once the next
    // cycle has begun, they have been played.
    const uint64_t drainedAt = client_.Cycles();
    // Drained can turn true before the emptying cycle has been counted. If 10 is read then, 11 may
    // be that same cycle finishing, and 12 proves that a later one has run.
    while (client_.Cycles() < drainedAt + 2 && !client_.Gone())
        platform::SleepMs(kPollMs);
}

void JackPlayer::CloseOutput() {
    client_.Close();
    values_.reset();
}

}  // namespace jackmod
