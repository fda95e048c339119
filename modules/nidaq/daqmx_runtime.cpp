/*
 * Finds a library that has every NI-DAQmx call the module uses and keeps the calls as function
 * pointers in one shared object. Load decides which paths to try; TakeFrom opens one path and
 * fills the pointers from it. origin_ is set only after every call was found, so IsLoaded also
 * tells that the pointers are filled. A failed attempt leaves its reason in problem_, which
 * StatusText shows as long as no library is loaded.
 */
#include "modules/nidaq/daqmx_runtime.h"

#include <cstdlib>

#include "platform/dynamic_library.h"

namespace nidaq {
namespace {

constexpr char kLibraryVariable[] = "WARBLEX_DAQMX_LIBRARY";
constexpr char kVendorLibrary[] = "libnidaqmx.so";
constexpr char kStandInLibrary[] = "libnicaiu.so";

// The folder above the one that holds this module (IO_Modules), with a trailing "/"; empty when
// it cannot be told.
std::string ControlModuleFolder() {
    std::string module = platform::LibraryFileNameOf(reinterpret_cast<const void*>(&Daqmx));
    size_t slash = module.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return {};
    // The search goes on left of the file's own slash: "/opt/host/IO_Modules/m.so" gives
    // "/opt/host/", with the slash kept so that a file name can be appended directly.
    size_t parent = module.rfind('/', slash - 1);
    return parent == std::string::npos ? std::string() : module.substr(0, parent + 1);
}

const char* OriginText(DaqmxRuntime::Origin origin) {
    switch (origin) {
        case DaqmxRuntime::Origin::Variable:
            return "named by WARBLEX_DAQMX_LIBRARY";
        case DaqmxRuntime::Origin::Vendor:
            return "the NI-DAQmx runtime";
        case DaqmxRuntime::Origin::StandIn:
            return "the stand-in runtime";
        case DaqmxRuntime::Origin::None:
            break;
    }
    return "none";
}

template <typename Function>
bool Take(const platform::DynamicLibrary& library, const char* name, Function& function,
          std::string& missing) {
    function = reinterpret_cast<Function>(library.FindSymbol(name));
    // Keeps the first missing name only; later misses leave it as it is.
    if (function == nullptr && missing.empty())
        missing = name;
    return function != nullptr;
}

}  // namespace

DaqmxRuntime& Daqmx() {
    static DaqmxRuntime runtime;
    return runtime;
}

bool DaqmxRuntime::Load() {
    if (IsLoaded())
        return true;
    const char* named = std::getenv(kLibraryVariable);
    // An empty value counts as not set, so the search below goes on.
    if (named != nullptr && named[0] != '\0')
        return TakeFrom(named, Origin::Variable);
    if (TakeFrom(kVendorLibrary, Origin::Vendor))
        return true;
    // Copied now because a failing second TakeFrom overwrites problem_, and the final message
    // gives both reasons.
    const std::string vendorProblem = problem_;
    const std::string folder = ControlModuleFolder();
    if (!folder.empty() && TakeFrom(folder + kStandInLibrary, Origin::StandIn))
        return true;
    problem_ = "no NI-DAQmx runtime: " + vendorProblem + "; " +
               (folder.empty() ? std::string("the module's own folder is unknown") : problem_);
    return false;
}

bool DaqmxRuntime::TakeFrom(const std::string& path, Origin origin) {
    platform::DynamicLibrary library;
    if (!library.Load(path, /*neverUnmap=*/true)) {
        problem_ = path + " does not load";
        if (origin == Origin::Variable)
            problem_ =
                std::string("no NI-DAQmx runtime: ") + kLibraryVariable + " names " + problem_;
        return false;
    }
    std::string missing;
    bool all = Take(library, "DAQmxGetSysDevNames", GetSysDevNames, missing);
    // Take stands left of && so that the lookup runs even after an earlier miss.
    all = Take(library, "DAQmxGetDevIsSimulated", GetDevIsSimulated, missing) && all;
    all = Take(library, "DAQmxGetSysTasks", GetSysTasks, missing) && all;
    all = Take(library, "DAQmxLoadTask", LoadTask, missing) && all;
    all = Take(library, "DAQmxSetReadReadAllAvailSamp", SetReadReadAllAvailSamp, missing) && all;
    all = Take(library, "DAQmxGetTaskChannels", GetTaskChannels, missing) && all;
    all = Take(library, "DAQmxStartTask", StartTask, missing) && all;
    all = Take(library, "DAQmxStopTask", StopTask, missing) && all;
    all = Take(library, "DAQmxClearTask", ClearTask, missing) && all;
    all = Take(library, "DAQmxReadAnalogF64", ReadAnalogF64, missing) && all;
    all = Take(library, "DAQmxWriteAnalogF64", WriteAnalogF64, missing) && all;
    // Assigning a fresh object nulls the pointers already taken, so no partial set is left behind.
    // It also empties problem_, which is why the message is written after it.
    if (!all) {
        *this = DaqmxRuntime{};
        problem_ = "no NI-DAQmx runtime: " + path + " has no " + missing;
        return false;
    }
    // Mapped for good (neverUnmap); the handle itself may go.
    origin_ = origin;
    path_ = path;
    problem_.clear();
    return true;
}

std::string DaqmxRuntime::StatusText() const {
    if (!IsLoaded())
        return problem_.empty() ? std::string("no NI-DAQmx runtime") : problem_;
    return std::string("NI-DAQmx runtime: ") + path_ + " (" + OriginText(origin_) + ")";
}

}  // namespace nidaq
