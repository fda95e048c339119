/*
 * Plays sound chunks through a blocking ALSA playback PCM, on the player thread that the base
 * class runs. OpenOutput allocates the frame buffer and settles the channel count, WriteChunk
 * turns each chunk into interleaved 16-bit frames, and EndSound readies the PCM for the next
 * sound. CloseOutput runs after a failed open too, so pcm_ must be null whenever no PCM is open.
 */
#include "modules/alsa/alsa_player.h"

#include <cerrno>
#include <new>

#include "modules/alsa/module_identity.h"

namespace alsa {
namespace {

constexpr unsigned kLatencyUs = 200000;

}  // namespace

AlsaPlayer::AlsaPlayer(const AlsaDevice& device, IoStreamRecord& record)
    : FilePlayer(record), device_(device) {}

AlsaPlayer::~AlsaPlayer() {
    Stop();
}

bool AlsaPlayer::Configure(unsigned channels) {
    if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, channels,
                           kRate, /*soft_resample=*/1, kLatencyUs) < 0) {
        return false;
    }
    channels_ = channels;
    return true;
}

bool AlsaPlayer::OpenOutput() {
    frames_.reset(new (std::nothrow) int16_t[kChunkSamples * 2]);
    if (!frames_ ||
        snd_pcm_open(&pcm_, device_.PcmName().c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        pcm_ = nullptr;
        return false;
    }
    return Configure(1) || Configure(2);
}

void AlsaPlayer::WriteChunk(const double* chunk, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto sample = static_cast<int16_t>(chunk[i]);
        for (unsigned c = 0; c < channels_; ++c)
            frames_[i * channels_ + c] = sample;
    }
    size_t done = 0;
    while (done < count) {
        // Counts are in frames but the buffer is in samples: after 30000 of 44100 stereo frames,
        // writing resumes at index 60000.
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, frames_.get() + done * channels_, count - done);
        if (n < 0) {
            // An underrun is mended and the rest written; any other error loses the chunk (the
            // sound goes on with the next one).
            if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0)
                return;
            continue;
        }
        done += static_cast<size_t>(n);
    }
}

void AlsaPlayer::EndSound(bool cancelled) {
    if (cancelled)
        snd_pcm_drop(pcm_);
    else
        snd_pcm_drain(pcm_);
    // Both drop and drain leave the PCM stopped in its setup state; without this the next write
    // would fail.
    snd_pcm_prepare(pcm_);
}

void AlsaPlayer::CloseOutput() {
    if (pcm_ != nullptr) {
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }
    frames_.reset();
}

}  // namespace alsa
