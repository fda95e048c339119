#include "modules/alsa/alsa_capture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "modules/alsa/module_identity.h"

namespace alsa {
namespace {

// Periods of the PCM's buffer: enough that a capture thread held up by a slow disk elsewhere
// in the process overruns only after a few blocks.
constexpr snd_pcm_uframes_t kBufferFrames = 8 * kBlockFrames;

}  // namespace

AlsaCapture::AlsaCapture(const AlsaDevice& device, int32_t groupKey)
    : device_(device), groupKey_(groupKey) {}

AlsaCapture::~AlsaCapture() {
    Stop();
}

bool AlsaCapture::OpenPcm() {
    if (snd_pcm_open(&pcm_, device_.PcmName().c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) <
        0) {
        pcm_ = nullptr;
        return false;
    }
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_uframes_t period = kBlockFrames;
    snd_pcm_uframes_t buffer = kBufferFrames;
    const bool set =
        snd_pcm_hw_params_malloc(&params) == 0 && snd_pcm_hw_params_any(pcm_, params) >= 0 &&
        snd_pcm_hw_params_set_access(pcm_, params, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
        snd_pcm_hw_params_set_format(pcm_, params, SND_PCM_FORMAT_S16_LE) == 0 &&
        snd_pcm_hw_params_set_channels(pcm_, params, device_.Channels()) == 0 &&
        snd_pcm_hw_params_set_rate(pcm_, params, kRate, 0) == 0 &&
        snd_pcm_hw_params_set_period_size_near(pcm_, params, &period, nullptr) == 0 &&
        snd_pcm_hw_params_set_buffer_size_near(pcm_, params, &buffer) == 0 &&
        snd_pcm_hw_params(pcm_, params) == 0 && TakeFramesAsTheyCome() &&
        snd_pcm_prepare(pcm_) == 0;
    snd_pcm_hw_params_free(params);
    if (!set)
        ClosePcm();
    return set;
}

bool AlsaCapture::TakeFramesAsTheyCome() {
    // A read takes whatever frames are there (by default it waits for a whole period), so that
    // the frames a device gave before it went away are delivered, not left in its buffer.
    snd_pcm_sw_params_t* params = nullptr;
    const bool set = snd_pcm_sw_params_malloc(&params) == 0 &&
                     snd_pcm_sw_params_current(pcm_, params) == 0 &&
                     snd_pcm_sw_params_set_avail_min(pcm_, params, 1) == 0 &&
                     snd_pcm_sw_params(pcm_, params) == 0;
    snd_pcm_sw_params_free(params);
    return set;
}

void AlsaCapture::ClosePcm() {
    if (pcm_ != nullptr) {
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }
}

IoResult AlsaCapture::Start() {
    if (IsRunning())
        return IoOk;
    const size_t channels = device_.Channels();
    const std::vector<module_common::InputStream*> streams = Streams();
    block_.reset(new (std::nothrow) int16_t[kBlockFrames * channels]);
    if (!block_ || !fanOut_.Bind(streams, channels, kBlockFrames))
        return IoOutOfMemory;
    if (!OpenPcm())
        return IoFailed;
    stopRequested_.store(false);
    try {
        thread_ = platform::Thread([this] { ReadLoop(); });
    } catch (const std::system_error&) {
        ClosePcm();
        return IoFailed;
    }
    return IoOk;
}

IoResult AlsaCapture::Stop() {
    if (!IsRunning())
        return IoOk;
    stopRequested_.store(true);
    thread_.Join();
    ClosePcm();
    return IoOk;
}

void AlsaCapture::ReadLoop() {
    while (!stopRequested_.load()) {
        size_t got = 0;
        const bool present = FillBlock(got);
        if (got == kBlockFrames || (!present && got > 0))
            fanOut_.Deliver(block_.get(), got);
        if (!present) {
            fanOut_.Notify(IoEventInputLost);
            return;
        }
    }
}

bool AlsaCapture::FillBlock(size_t& got) {
    const size_t channels = device_.Channels();
    // What a read leaves unwritten stays silence: some PCMs (ALSA's file plugin past the end of
    // its file) count frames they never fill, and a block never carries an earlier one's audio.
    std::memset(block_.get(), 0, kBlockFrames * channels * sizeof(int16_t));
    int recoveriesInARow = 0;
    while (got < kBlockFrames && !stopRequested_.load()) {
        snd_pcm_sframes_t n =
            snd_pcm_readi(pcm_, block_.get() + got * channels, kBlockFrames - got);
        if (n == -EAGAIN) {
            const int ready = snd_pcm_wait(pcm_, kWaitMs);
            if (ready >= 0)
                continue;
            n = ready;
        }
        if (n >= 0) {
            got += static_cast<size_t>(n);
            recoveriesInARow = n > 0 ? 0 : recoveriesInARow;
            continue;
        }
        // A device that overruns again at once after every recovery is as good as gone.
        if ((n == -EPIPE || n == -ESTRPIPE) && ++recoveriesInARow <= kRecoveriesInARow &&
            snd_pcm_recover(pcm_, static_cast<int>(n), 1) == 0) {
            overruns_.fetch_add(1, std::memory_order_relaxed);
            fanOut_.Notify(IoEventInputOverrun);
            continue;
        }
        return false;  // unplugged, or an error no recovery mends
    }
    return true;
}

}  // namespace alsa
