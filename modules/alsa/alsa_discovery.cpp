#include "modules/alsa/alsa_discovery.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "modules/alsa/module_identity.h"

namespace alsa {
namespace {

// ALSA reports the details of a failure (the file and line of a configuration that does not
// parse) only through its error handler, which prints them by default. While discovery runs
// the handler keeps the first message instead, so that it can be told as the module's status
// and probing a busy device does not litter the host's output.
std::string* gFirstMessage = nullptr;

void KeepFirstMessage(const char* file, int line, const char*, int err, const char* fmt, ...) {
    if (gFirstMessage == nullptr || !gFirstMessage->empty())
        return;
    char text[400];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    *gFirstMessage = std::string(text) + " (" + (file != nullptr ? file : "?") + ":" +
                     std::to_string(line) +
                     (err != 0 ? std::string(", ") + snd_strerror(err) : "") + ")";
}

class MessagesKept {
  public:
    explicit MessagesKept(std::string& first) {
        gFirstMessage = &first;
        snd_lib_error_set_handler(KeepFirstMessage);
    }
    ~MessagesKept() {
        snd_lib_error_set_handler(nullptr);
        gFirstMessage = nullptr;
    }
    MessagesKept(const MessagesKept&) = delete;
    MessagesKept& operator=(const MessagesKept&) = delete;
};

// The text of one hint field, or empty.
std::string HintField(const void* hint, const char* field) {
    char* value = snd_device_name_get_hint(hint, field);
    std::string text = value != nullptr ? value : "";
    std::free(value);
    return text;
}

// The channels at which the capture PCM gives 44100 Hz 16-bit interleaved frames; 0 when it
// cannot, or cannot be opened now.
unsigned ProbeCapture(const std::string& name) {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
        return 0;
    snd_pcm_hw_params_t* params = nullptr;
    unsigned channels = 0;
    unsigned minimum = 0;
    unsigned maximum = 0;
    if (snd_pcm_hw_params_malloc(&params) == 0 && snd_pcm_hw_params_any(pcm, params) >= 0 &&
        snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
        snd_pcm_hw_params_set_format(pcm, params, SND_PCM_FORMAT_S16_LE) == 0 &&
        snd_pcm_hw_params_set_rate(pcm, params, kRate, 0) == 0 &&
        snd_pcm_hw_params_get_channels_min(params, &minimum) == 0 &&
        snd_pcm_hw_params_get_channels_max(params, &maximum) == 0) {
        channels = ChooseChannels(minimum, maximum);
    }
    snd_pcm_hw_params_free(params);
    snd_pcm_close(pcm);
    return channels;
}

}  // namespace

unsigned ChooseChannels(unsigned minimum, unsigned maximum) {
    if (minimum == 0 || maximum < minimum)
        return 0;
    if (minimum <= 2 && 2 <= maximum)
        return 2;
    return minimum;
}

DeviceLists DiscoverDevices() {
    DeviceLists lists;
    std::string message;
    MessagesKept kept(message);
    const int updated = snd_config_update();
    if (updated < 0) {
        const char* path = std::getenv("ALSA_CONFIG_PATH");
        lists.status = std::string("no devices: the ALSA configuration ") +
                       (path != nullptr && path[0] != '\0' ? path : "of this system") +
                       " does not load: " + (message.empty() ? snd_strerror(updated) : message);
        return lists;
    }
    void** hints = nullptr;
    const int listed = snd_device_name_hint(-1, "pcm", &hints);
    if (listed < 0 || hints == nullptr) {
        lists.status = std::string("no devices: ALSA lists no PCM: ") +
                       (message.empty() ? snd_strerror(listed) : message);
        return lists;
    }
    for (void** hint = hints; *hint != nullptr; ++hint) {
        const std::string name = HintField(*hint, "NAME");
        const std::string ioid = HintField(*hint, "IOID");
        if (name.empty())
            continue;
        if (ioid.empty() || ioid == "Input") {
            lists.inputDevices.push_back(
                std::make_unique<AlsaDevice>(name, IoDirectionInput, ProbeCapture(name)));
        }
        if (ioid.empty() || ioid == "Output")
            lists.outputDevices.push_back(std::make_unique<AlsaDevice>(name, IoDirectionOutput, 1));
    }
    snd_device_name_free_hint(hints);
    size_t usable = 0;
    for (const auto& device : lists.inputDevices)
        usable += device->Channels() != 0 ? 1 : 0;
    lists.status = std::to_string(lists.inputDevices.size()) + " capture PCMs (" +
                   std::to_string(usable) + " at 44100 Hz 16-bit), " +
                   std::to_string(lists.outputDevices.size()) + " playback PCMs";
    return lists;
}

}  // namespace alsa
