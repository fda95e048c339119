#pragma once

#include <array>
#include <vector>

#include "recording/processing_element.h"

namespace warblex {

// Head of the chain of an interleaved two-channel input: hands each channel, as mono blocks,
// to the elements of the birds that listen to it. The first sample of a frame is the left
// channel. Long blocks reach the birds in pieces of at most kFramesPerPiece samples; the two
// channel buffers live inside the object, so nothing is allocated per block.
class StereoSplitter : public ProcessingElement {
  public:
    static constexpr int32_t kFramesPerPiece = 128000;

    StereoSplitter() = default;

    void Start() override;
    void Stop() override;
    // Blocks shorter than one frame are dropped; a trailing part frame is not read.
    int32_t Process(std::span<const int16_t> block) override;

    // The elements are not owned. Called while the chain is built, never during a block.
    void AddLeft(ProcessingElement* element) { leftElements_.push_back(element); }
    void AddRight(ProcessingElement* element) { rightElements_.push_back(element); }

  private:
    void Deliver(int32_t frames);

    std::vector<ProcessingElement*> leftElements_;
    std::vector<ProcessingElement*> rightElements_;
    std::array<int16_t, kFramesPerPiece> secondChannelBuffer_;
    std::array<int16_t, kFramesPerPiece> firstChannelBuffer_;
};

}  // namespace warblex
