#include "modules/alsa/alsa_module.h"

#include "modules/alsa/alsa_discovery.h"

namespace alsa {

AlsaModule& AlsaModule::Instance() {
    static AlsaModule module;
    return module;
}

IoResult AlsaModule::Init() {
    // A library that stays mapped is loaded again into the same state: start afresh.
    ReleaseAll();
    DeviceLists lists = DiscoverDevices();
    inputDevices_ = std::move(lists.inputDevices);
    outputDevices_ = std::move(lists.outputDevices);
    status_ = std::move(lists.status);
    return IoOk;
}

void AlsaModule::Term() {
    ReleaseAll();
    status_.clear();
}

}  // namespace alsa
