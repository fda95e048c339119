/*
 * Compares each bird's count of processed bytes from call to call, and writes one status line when
 * it has stood still too long and another when it moves again.
 */
#include "host/audio_watch.h"

#include "birds/bird.h"
#include "host/notification_log.h"

namespace warblex::host {

void AudioWatch::Watch(const std::string& name, const Bird& bird) {
    // Silence is measured from this moment, so a bird that never gets any audio is warned about
    // too.
    birds_.push_back({name, &bird, 0, log_.SecondsSinceStart(), false});
}

void AudioWatch::Check() {
    const double now = log_.SecondsSinceStart();
    for (Watched& watched : birds_) {
        // Relaxed order is enough, as only the number itself is compared and no other data is read
        // on the strength of it.
        const uint64_t bytes =
            watched.bird->Statistics().bytesProcessed.load(std::memory_order_relaxed);
        if (bytes != watched.bytes) {
            if (watched.warned)
                log_.StatusLine(watched.name, "audio reaches the bird again");
            watched.bytes = bytes;
            watched.since = now;
            watched.warned = false;
        } else if (!watched.warned && now - watched.since >= kSilentSeconds) {
            log_.StatusLine(watched.name, "WARNING: no audio has reached the bird for " +
                                              std::to_string(static_cast<int>(kSilentSeconds)) +
                                              " s: is its input delivering?");
            watched.warned = true;
        }
    }
}

}  // namespace warblex::host
