// Feeds arbitrary bytes to the player's WAV reader: it must accept or reject them without
// reading outside the buffer, and an accepted file must give exactly the samples it promises.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "modules/common/memory_byte_source.h"
#include "modules/common/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    module_common::MemoryByteSource source(std::span<const uint8_t>(data, size));
    module_common::WavReader reader(source);
    if (!reader.Open())
        return 0;
    int16_t samples[4095];
    int64_t total = 0;
    while (true) {
        int64_t count = reader.Read(samples, sizeof samples / sizeof samples[0]);
        if (count < 0)
            std::abort();  // memory does not fail
        if (count == 0)
            break;
        total += count;
    }
    if (total != reader.SampleCount())
        std::abort();
    return 0;
}
