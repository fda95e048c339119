#pragma once

#include <cstdint>
#include <memory>

#include "modules/common/file_player.h"
#include "modules/jack/jack_device.h"
#include "modules/jack/jack_port_client.h"

namespace jackmod {

// One open output stream: plays a WAV file into a JACK port on every trigger. A client of the
// module's own is connected to the port while the player thread runs; each chunk goes into
// its ring (the player thread waits for room), a sound ends when the ring has been played, and
// a cancelled one is flushed at once.
class JackPlayer : public module_common::FilePlayer {
  public:
    // Two seconds of ring: more than one chunk, so the next chunk is ready before the last runs
    // out.
    static constexpr size_t kRingSamples = 2 * 44100;
    static constexpr int kPollMs = 5;

    JackPlayer(const JackDevice& device, IoStreamRecord& record);
    ~JackPlayer() override;  // stops the thread

    const JackDevice& Device() const { return device_; }

  protected:
    bool OpenOutput() override;
    void WriteChunk(const double* chunk, size_t count) override;
    void EndSound(bool cancelled) override;
    void CloseOutput() override;

  private:
    const JackDevice& device_;
    JackPortClient client_;  // player thread only
    std::unique_ptr<float[]> values_;
};

}  // namespace jackmod
