#include "recording/stereo_splitter.h"

namespace warblex {

void StereoSplitter::Start() {
    for (ProcessingElement* element : leftElements_)
        element->Start();
    for (ProcessingElement* element : rightElements_)
        element->Start();
}

void StereoSplitter::Stop() {
    for (ProcessingElement* element : leftElements_)
        element->Stop();
    for (ProcessingElement* element : rightElements_)
        element->Stop();
}

void StereoSplitter::Deliver(int32_t frames) {
    const int32_t bytes = frames * 2;
    for (ProcessingElement* element : leftElements_) {
        element->Process(firstChannelBuffer_.data(), bytes);
    }
    for (ProcessingElement* element : rightElements_) {
        element->Process(secondChannelBuffer_.data(), bytes);
    }
}

int32_t StereoSplitter::Process(int16_t* samples, int32_t bytes) {
    if (bytes < 4)
        return 0;
    const int32_t frames = bytes / 4;
    int32_t pending = 0;
    for (int32_t frame = 0; frame < frames; ++frame) {
        firstChannelBuffer_[pending] = samples[2 * frame];
        secondChannelBuffer_[pending] = samples[2 * frame + 1];
        if (++pending == kFramesPerPiece) {
            Deliver(pending);
            pending = 0;
        }
    }
    if (pending > 0)
        Deliver(pending);
    return ForwardToNext(samples, bytes);
}

}  // namespace warblex
