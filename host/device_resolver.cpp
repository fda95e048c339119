/*
 * Turns the names a session gives for an input or output into the catalogue's module, device,
 * format and channel. ResolveDevice runs the searches in that order, since each looks inside what
 * the one before it found, and stops at the first that fails. A search collects the entries it
 * passes over in `known`, and on failure that list goes into the error beside the line and key of
 * the wrong part. A last validation on a scratch selection decides whether the parts work
 * together.
 */
#include "host/device_resolver.h"

#include <cctype>

#include "birds/base64.h"
#include "iomodule/device_selection.h"
#include "iomodule/io_device.h"
#include "iomodule/io_module.h"
#include "iomodule/io_module_catalogue.h"

namespace warblex::host {
namespace {

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // toupper takes only values that fit an unsigned char (or EOF), and a plain char above
        // 0x7F may be negative, hence the casts.
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// `known` is the full list of names only when null is returned, as the search ends at the first
// match. The name has to match exactly, the id in either letter case.
IoModule* FindModule(const IoModuleCatalogue& catalogue, const std::string& wanted,
                     std::string& known) {
    for (int32_t i = 0; i < catalogue.ModuleCount(); ++i) {
        IoModule* module = catalogue.ModuleAt(i);
        const ModuleId id = module->Id();
        const std::string idText(id.data(), id.size());
        if (module->NameText(false) == wanted || SameTextIgnoringCase(idText, wanted))
            return module;
        known += (known.empty() ? "" : ", ") + Quoted(module->NameText(false));
    }
    return nullptr;
}

// Only the list for the wanted direction is searched, so an output's name given for an input is
// not found unless an input has it too.
IoDevice* FindDevice(const IoModule& module, bool isInput, const std::string& wanted,
                     std::string& known) {
    const int32_t count = isInput ? module.InputDeviceCount() : module.OutputDeviceCount();
    for (int32_t i = 0; i < count; ++i) {
        IoDevice* device = isInput ? module.InputDeviceAt(i) : module.OutputDeviceAt(i);
        const DeviceId id = device->Id();
        if (device->Name() == wanted || Base64Encode(id.data(), id.size()) == wanted)
            return device;
        known += (known.empty() ? "" : ", ") + Quoted(device->Name());
    }
    return nullptr;
}

bool FindFormat(const IoDevice& device, const NameOrIndex& wanted, IoFormatRef& format,
                std::string& known) {
    // A format that cannot be read is skipped but keeps its number: if 1 of 0, 1, 2 fails, the
    // message lists 0 and 2, and asking for index 1 finds nothing.
    for (int32_t i = 0; i < device.FormatCount(); ++i) {
        IoFormatRef candidate;
        if (!device.GetFormat(i, candidate))
            continue;
        if (wanted.byIndex ? wanted.index == i : candidate.Name() == wanted.name) {
            format = candidate;
            return true;
        }
        known += (known.empty() ? "" : ", ") + std::to_string(i) + " " + Quoted(candidate.Name());
    }
    return false;
}

bool FindChannel(const IoFormatRef& format, const NameOrIndex& wanted, uint16_t& channel,
                 std::string& known) {
    const int32_t count = format.format.channelCount;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        // The result is not checked, so a channel whose name cannot be read can still be chosen by
        // its index.
        format.ChannelName(i, name);
        if (wanted.byIndex ? wanted.index == i : name == wanted.name) {
            channel = static_cast<uint16_t>(i);
            return true;
        }
        known += (known.empty() ? "" : ", ") + std::to_string(i) + " " + Quoted(name);
    }
    return false;
}

// With "devices: " and two names passed over, this gives (devices: "A", "B") after a space.
std::string Listing(const char* what, const std::string& known) {
    return known.empty() ? std::string(" (there is none)") : " (" + std::string(what) + known + ")";
}

}  // namespace

// ResolveDevice runs this on its scratch selection as well, so what it validates is what a bird's
// selection is later given.
void ResolvedDevice::ApplyTo(DeviceSelection& selection) const {
    selection.SetModule(module);
    selection.SetDevice(device);
    format.FillSelection(selection.format);
    selection.channel = channel;
}

bool ResolveDevice(const IoModuleCatalogue& catalogue, const DeviceChoice& choice, bool isInput,
                   const std::string& key, ResolvedDevice& resolved, SessionError& error) {
    // Returns false so that each step can report and leave in one statement.
    auto fail = [&error](int line, const std::string& failedKey, const std::string& message) {
        error.line = line;
        error.key = failedKey;
        error.message = message;
        return false;
    };
    // Clears what an earlier call left. After a failure the parts found so far stay set, so only a
    // true result makes `resolved` usable.
    resolved = ResolvedDevice{};
    std::string known;
    resolved.module = FindModule(catalogue, choice.module, known);
    // The module may sit among entries the catalogue did not examine, so the message says so when
    // there are any.
    if (resolved.module == nullptr)
        return fail(choice.moduleLine, key + ".module",
                    "no IO module " + Quoted(choice.module) + " is loaded" +
                        Listing("loaded: ", known) +
                        (catalogue.EntriesLeftUnexamined()
                             ? " (" + IoModuleCatalogue::EntriesLeftText() + ")"
                             : std::string()));
    known.clear();
    resolved.device = FindDevice(*resolved.module, isInput, choice.device, known);
    if (resolved.device == nullptr)
        return fail(choice.deviceLine, key + ".device",
                    Quoted(resolved.module->NameText(false)) + " has no " +
                        (isInput ? "input" : "output") + " device " + Quoted(choice.device) +
                        Listing("devices: ", known));
    known.clear();
    if (!FindFormat(*resolved.device, choice.format, resolved.format, known))
        return fail(choice.format.line, key + ".format",
                    Quoted(resolved.device->Name()) + " has no format " + choice.format.Text() +
                        Listing("formats: ", known));
    if (isInput) {
        // With no channel given, index 0 is looked up under the line of the whole choice, so a
        // format without channels still yields an error that points into the session. For an
        // output the channel stays 0.
        const NameOrIndex channel = choice.channel.value_or(NameOrIndex{true, 0, "", choice.line});
        known.clear();
        if (!FindChannel(resolved.format, channel, resolved.channel, known))
            return fail(channel.line, key + ".channel",
                        Quoted(resolved.device->Name()) + " has no channel " + channel.Text() +
                            Listing("channels: ", known));
    }
    // The same check the engine makes at its start, on a copy so nothing changes yet.
    DeviceSelection check;
    check.isOutput = isInput ? 0 : 1;
    resolved.ApplyTo(check);
    if (!check.Validate(catalogue))
        return fail(choice.line, key, "the device and format cannot be used by a bird");
    return true;
}

}  // namespace warblex::host
