#include "modules/jack/jack_module.h"

#include <jack/jack.h>

#include <cstdlib>

#include "modules/jack/module_identity.h"

namespace jackmod {
namespace {

// libjack prints its complaints (no server to connect to, above all) on the host's output;
// the module says what matters in its status instead.
void Quiet(const char*) {}

std::string ServerName() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name != nullptr && name[0] != '\0' ? name : "default";
}

}  // namespace

JackModule& JackModule::Instance() {
    static JackModule module;
    return module;
}

IoResult JackModule::Init() {
    ReleaseAll();
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    jack_status_t status{};
    jack_client_t* client = jack_client_open("warblex-list", JackNoStartServer, &status);
    if (client == nullptr) {
        status_ = "no devices: no JACK server \"" + ServerName() + "\" is running";
        return IoOk;
    }
    const jack_nframes_t rate = jack_get_sample_rate(client);
    const bool usable = rate == kRate;
    for (int direction : {IoDirectionInput, IoDirectionOutput}) {
        // A port that gives audio is read by a bird; one that takes audio plays its sound.
        const unsigned long flags =
            direction == IoDirectionInput ? JackPortIsOutput : JackPortIsInput;
        const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
        auto& list = direction == IoDirectionInput ? inputDevices_ : outputDevices_;
        for (const char** port = ports; port != nullptr && *port != nullptr; ++port)
            list.push_back(std::make_unique<JackDevice>(*port, direction, usable));
        jack_free(ports);
    }
    jack_client_close(client);
    status_ = "JACK server \"" + ServerName() + "\" at " + std::to_string(rate) +
              " Hz: " + std::to_string(inputDevices_.size()) + " ports give audio, " +
              std::to_string(outputDevices_.size()) + " take it" +
              (usable ? "" : " (offered without formats: not 44100 Hz)");
    return IoOk;
}

void JackModule::Term() {
    ReleaseAll();
    status_.clear();
}

}  // namespace jackmod
