/*
 * Separates interleaved stereo into two mono buffers and runs them through the left elements, then
 * the right, on the caller's thread. The untouched interleaved block then goes on to the next
 * element. Start and Stop reach both channels' elements before the base class.
 */
#include "recording/stereo_splitter.h"

namespace warblex {

void StereoSplitter::Start() {
    for (ProcessingElement* element : leftElements_)
        element->Start();
    for (ProcessingElement* element : rightElements_)
        element->Start();
    ProcessingElement::Start();
}

void StereoSplitter::Stop() {
    for (ProcessingElement* element : leftElements_)
        element->Stop();
    for (ProcessingElement* element : rightElements_)
        element->Stop();
    ProcessingElement::Stop();
}

// Both buffers are refilled for the next piece, so an element must finish with its span before its
// Process returns.
void StereoSplitter::Deliver(int32_t frames) {
    const size_t count = static_cast<size_t>(frames);
    for (ProcessingElement* element : leftElements_) {
        element->Process(std::span<const int16_t>(firstChannelBuffer_.data(), count));
    }
    for (ProcessingElement* element : rightElements_) {
        element->Process(std::span<const int16_t>(secondChannelBuffer_.data(), count));
    }
}

int32_t StereoSplitter::Process(std::span<const int16_t> block) {
    if (block.size() < 2)
        return 0;
    const int32_t frames = static_cast<int32_t>(block.size() / 2);
    const int16_t* samples = block.data();
    int32_t pending = 0;
    for (int32_t frame = 0; frame < frames; ++frame) {
        firstChannelBuffer_[pending] = samples[2 * frame];
        secondChannelBuffer_[pending] = samples[2 * frame + 1];
        // A block of 300000 frames goes out as 128000, 128000 and 44000.
        if (++pending == kFramesPerPiece) {
            Deliver(pending);
            pending = 0;
        }
    }
    // An exact multiple of the piece size leaves nothing pending, so no empty block is sent.
    if (pending > 0)
        Deliver(pending);
    return ForwardToNext(block);
}

}  // namespace warblex
