/*
 * Renders the module catalogue in two forms, an indented table and JSON. Both go through the
 * modules, then inputs and outputs, then formats and channels, and gather them with the same
 * helpers, so a device or format left out of one is left out of the other. Text goes to the stream
 * during the walk and nothing is patched afterwards, so separators are written before an element,
 * depending on whether it is the first.
 */
#include "host/devices_listing.h"

#include <string>
#include <vector>

#include "birds/base64.h"
#include "host/console_text.h"
#include "host/json_text.h"
#include "iomodule/io_device.h"
#include "iomodule/io_format_ref.h"
#include "iomodule/io_module.h"
#include "iomodule/io_module_catalogue.h"

namespace warblex::host {
namespace {

std::string VersionText(const IoModule& module) {
    return std::to_string(module.Table().versionMajor) + "." +
           std::to_string(module.Table().versionMinor);
}

// The id is used as plain characters, with its length taken from size() and not from an ending
// zero.
std::string ModuleIdText(const IoModule& module) {
    const ModuleId id = module.Id();
    return std::string(id.data(), id.size());
}

// The same encoding that FindDevice compares with, so an id copied from the listing can stand as
// the device in a session.
std::string DeviceIdText(const IoDevice& device) {
    const DeviceId id = device.Id();
    return Base64Encode(id.data(), id.size());
}

// Formats that cannot be read are left out, so a position in the result may differ from the
// format's number. The printers therefore show formatIndex: if format 0 fails, the first entry
// still prints as 1.
std::vector<IoFormatRef> FormatsOf(const IoDevice& device) {
    std::vector<IoFormatRef> formats;
    for (int32_t i = 0; i < device.FormatCount(); ++i) {
        IoFormatRef format;
        if (device.GetFormat(i, format))
            formats.push_back(format);
    }
    return formats;
}

std::vector<std::string> ChannelsOf(const IoFormatRef& format) {
    std::vector<std::string> channels;
    for (int32_t i = 0; i < format.format.channelCount; ++i) {
        std::string name;
        if (format.ChannelName(i, name))
            channels.push_back(name);
    }
    return channels;
}

// Holds the pointers the module hands out; nothing here frees them.
std::vector<IoDevice*> DevicesOf(const IoModule& module, bool inputs) {
    std::vector<IoDevice*> devices;
    const int32_t count = inputs ? module.InputDeviceCount() : module.OutputDeviceCount();
    for (int32_t i = 0; i < count; ++i)
        devices.push_back(inputs ? module.InputDeviceAt(i) : module.OutputDeviceAt(i));
    return devices;
}

void PrintDevices(std::ostream& out, const IoModule& module, bool inputs) {
    const std::vector<IoDevice*> devices = DevicesOf(module, inputs);
    // A direction without devices takes one line, such as "inputs: none", and the loop below then
    // does nothing.
    out << "  " << (inputs ? "inputs" : "outputs") << (devices.empty() ? ": none\n" : ":\n");
    for (const IoDevice* device : devices) {
        out << "    \"" << device->Name() << "\"  deviceId " << DeviceIdText(*device) << "\n";
        for (const IoFormatRef& format : FormatsOf(*device)) {
            out << "      format " << format.formatIndex << " \"" << format.Name() << "\" (kind "
                << format.format.kind << ", " << format.KindText() << ")";
            const std::vector<std::string> channels = ChannelsOf(format);
            out << "  channels:";
            for (size_t c = 0; c < channels.size(); ++c)
                out << " " << c << " \"" << channels[c] << "\"";
            out << "\n";
        }
    }
}

// Writes one complete JSON array and no line break, so the caller can place it after a key: []
// without devices, [{...}, {...}] with two.
void WriteDevices(std::ostream& out, const IoModule& module, bool inputs) {
    const std::vector<IoDevice*> devices = DevicesOf(module, inputs);
    out << "[";
    for (size_t d = 0; d < devices.size(); ++d) {
        const IoDevice& device = *devices[d];
        out << (d == 0 ? "" : ", ") << "{\"name\": " << JsonString(device.Name())
            << ", \"deviceId\": " << JsonString(DeviceIdText(device)) << ", \"formats\": [";
        const std::vector<IoFormatRef> formats = FormatsOf(device);
        for (size_t f = 0; f < formats.size(); ++f) {
            const IoFormatRef& format = formats[f];
            // Numbers are written bare, while each text passes through JsonString, which supplies
            // the quotes as well.
            out << (f == 0 ? "" : ", ") << "{\"index\": " << format.formatIndex
                << ", \"kind\": " << format.format.kind
                << ", \"kindText\": " << JsonString(format.KindText())
                << ", \"name\": " << JsonString(format.Name()) << ", \"channels\": [";
            const std::vector<std::string> channels = ChannelsOf(format);
            for (size_t c = 0; c < channels.size(); ++c)
                out << (c == 0 ? "" : ", ") << JsonString(channels[c]);
            // Closes the channel array and the format; the same two characters further down close
            // the format array and the device.
            out << "]}";
        }
        out << "]}";
    }
    out << "]";
}

}  // namespace

void PrintRejected(std::ostream& out, const IoModuleCatalogue& catalogue) {
    // Comes before the check for an empty list, because entries can be left unexamined when no
    // file was rejected.
    if (catalogue.EntriesLeftUnexamined())
        out << "\nWARNING: " << IoModuleCatalogue::EntriesLeftText() << ".\n";
    if (catalogue.Rejected().empty())
        return;
    out << "\nFiles of IO_Modules that are not loaded:\n";
    // A file name may hold control characters, so path and reason are made printable first.
    for (const IoModuleCatalogue::RejectedFile& file : catalogue.Rejected())
        out << "  " << ConsoleText(file.path) << ": " << ConsoleText(file.reason) << "\n";
}

void PrintDeviceTable(std::ostream& out, const IoModuleCatalogue& catalogue) {
    if (catalogue.ModuleCount() == 0) {
        out << "No IO module is loaded.\n";
        // Still printed without modules, since the rejected files may explain why none is loaded.
        PrintRejected(out, catalogue);
        return;
    }
    for (int32_t m = 0; m < catalogue.ModuleCount(); ++m) {
        IoModule& module = *catalogue.ModuleAt(m);
        out << (m == 0 ? "" : "\n") << "\"" << module.NameText(false) << "\"  version "
            << VersionText(module) << "  moduleId " << ModuleIdText(module) << "\n";
        // An empty status gets no line in the table, whereas the JSON keeps the key with an empty
        // string so that its shape does not vary.
        const std::string status = module.StatusText();
        if (!status.empty())
            out << "  " << ConsoleText(status) << "\n";
        PrintDevices(out, module, true);
        PrintDevices(out, module, false);
    }
    PrintRejected(out, catalogue);
}

void WriteDevicesJson(std::ostream& out, const IoModuleCatalogue& catalogue) {
    out << "{\"modules\": [";
    for (int32_t m = 0; m < catalogue.ModuleCount(); ++m) {
        IoModule& module = *catalogue.ModuleAt(m);
        // The first module starts on a new line after the bracket, later ones after a comma, which
        // gives one block a module.
        out << (m == 0 ? "\n  " : ",\n  ") << "{\"name\": " << JsonString(module.NameText(false))
            << ", \"version\": " << JsonString(VersionText(module))
            << ", \"moduleId\": " << JsonString(ModuleIdText(module))
            << ", \"status\": " << JsonString(module.StatusText()) << ",\n   \"inputs\": ";
        WriteDevices(out, module, true);
        out << ",\n   \"outputs\": ";
        WriteDevices(out, module, false);
        out << "}";
    }
    // Without modules the bracket closes on the same line, giving "modules": [], and otherwise on
    // a line of its own. The comma is right in both cases because "rejected" is written even when
    // it is empty.
    out << (catalogue.ModuleCount() == 0 ? "]" : "\n]") << ",\n \"rejected\": [";
    const auto& rejected = catalogue.Rejected();
    for (size_t i = 0; i < rejected.size(); ++i) {
        out << (i == 0 ? "" : ", ") << "{\"path\": " << JsonString(rejected[i].path)
            << ", \"reason\": " << JsonString(rejected[i].reason) << "}";
    }
    out << "]}\n";
}

}  // namespace warblex::host
