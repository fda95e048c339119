#pragma once

#include <string>

#include "daqmx/daqmx.h"

namespace nidaq {

// The NI-DAQmx calls the module makes, found at run time in whichever runtime library is
// installed, so that the module loads on every machine and drives real hardware where the
// vendor's runtime is present.
//
// The library is looked for in this order:
//   1. the one named by the environment variable WARBLEX_DAQMX_LIBRARY. When it is set it is
//      the only one tried: a user who names a runtime never gets another one in its place;
//   2. the vendor's Linux runtime, libnidaqmx.so, as the system's loader finds it;
//   3. the stand-in runtime libnicaiu.so beside the control module (the folder above the
//      module's IO_Modules folder).
// A library counts only when it has every call below. Without one the module offers no device
// and StatusText says why.
//
// Loaded by the module's Init on the host's control thread; the calls may then be made from
// any thread. A loaded library is never unloaded (its tasks may still be in use by threads
// that were given up).
class DaqmxRuntime {
  public:
    enum class Origin { None, Variable, Vendor, StandIn };

    // Looks for the runtime as above unless one is loaded already; true when one is.
    bool Load();
    bool IsLoaded() const { return origin_ != Origin::None; }
    Origin Where() const { return origin_; }
    const std::string& Path() const { return path_; }
    // One line for users: the runtime in use and where it came from, or why there is none.
    std::string StatusText() const;

    int32 (*GetSysDevNames)(char* data, uInt32 bufferSize) = nullptr;
    int32 (*GetDevIsSimulated)(const char device[], bool32* data) = nullptr;
    int32 (*GetSysTasks)(char* data, uInt32 bufferSize) = nullptr;
    int32 (*LoadTask)(const char taskName[], TaskHandle* taskHandle) = nullptr;
    int32 (*SetReadReadAllAvailSamp)(TaskHandle taskHandle, bool32 data) = nullptr;
    int32 (*GetTaskChannels)(TaskHandle taskHandle, char data[], uInt32 bufferSize) = nullptr;
    int32 (*StartTask)(TaskHandle taskHandle) = nullptr;
    int32 (*StopTask)(TaskHandle taskHandle) = nullptr;
    int32 (*ClearTask)(TaskHandle taskHandle) = nullptr;
    int32 (*ReadAnalogF64)(TaskHandle taskHandle, int32 numSampsPerChan, float64 timeout,
                           bool32 fillMode, float64 readArray[], uInt32 arraySizeInSamps,
                           int32* sampsPerChanRead, bool32* reserved) = nullptr;
    int32 (*WriteAnalogF64)(TaskHandle taskHandle, int32 numSampsPerChan, bool32 autoStart,
                            float64 timeout, bool32 dataLayout, const float64 writeArray[],
                            int32* sampsPerChanWritten, bool32* reserved) = nullptr;

  private:
    // Loads the library at `path` and takes every call from it; on failure `problem_` says why.
    bool TakeFrom(const std::string& path, Origin origin);

    Origin origin_ = Origin::None;
    std::string path_;
    std::string problem_;
};

// The module's one runtime.
DaqmxRuntime& Daqmx();

}  // namespace nidaq
