#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <memory>

#include "modules/alsa/alsa_device.h"
#include "modules/common/file_player.h"

namespace alsa {

// One open output stream: plays a WAV file through a playback PCM on every trigger, as 16-bit
// mono frames at 44100 Hz (two channels with the same samples where the PCM takes no mono).
// The PCM is opened when the player thread has prepared the sound; a sound's end waits until
// the PCM has played it (drain), a cancelled one is dropped at once.
class AlsaPlayer : public module_common::FilePlayer {
  public:
    AlsaPlayer(const AlsaDevice& device, IoStreamRecord& record);
    ~AlsaPlayer() override;  // stops the thread

    const AlsaDevice& Device() const { return device_; }

  protected:
    bool OpenOutput() override;
    void WriteChunk(const double* chunk, size_t count) override;
    void EndSound(bool cancelled) override;
    void CloseOutput() override;

  private:
    bool Configure(unsigned channels);

    const AlsaDevice& device_;
    snd_pcm_t* pcm_ = nullptr;  // player thread only
    unsigned channels_ = 1;
    std::unique_ptr<int16_t[]> frames_;
};

}  // namespace alsa
