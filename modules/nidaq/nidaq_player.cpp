#include "modules/nidaq/nidaq_player.h"

#include "modules/nidaq/daqmx_runtime.h"

namespace nidaq {

NidaqPlayer::NidaqPlayer(const NidaqDevice& device, IoStreamRecord& record, int32_t groupKey)
    : FilePlayer(record), device_(device), groupKey_(groupKey) {}

NidaqPlayer::~NidaqPlayer() {
    Stop();
}

bool NidaqPlayer::OpenOutput() {
    started_ = task_.Load(device_.TaskName()) && Daqmx().StartTask(task_.Handle()) >= 0;
    return started_;
}

void NidaqPlayer::WriteChunk(const double* chunk, size_t count) {
    int32 written = 0;
    // A failed write is not acted on: the sound goes on with the next chunk.
    Daqmx().WriteAnalogF64(task_.Handle(), static_cast<int32>(count), 0, DAQmx_Val_WaitInfinitely,
                           DAQmx_Val_GroupByChannel, chunk, &written, nullptr);
}

void NidaqPlayer::CloseOutput() {
    if (started_)
        Daqmx().StopTask(task_.Handle());
    started_ = false;
    task_.Clear();
}

}  // namespace nidaq
